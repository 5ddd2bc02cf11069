/*
 * Translates between code page 865 bytes, Unicode characters and UTF-8 text. Two tables drive both
 * directions: a byte indexes them directly, and a character is found by searching them. String
 * conversion to the code page decodes one UTF-8 character at a time and then looks it up, while
 * the reverse looks up a byte and encodes the result. The case helpers at the end touch ASCII
 * letters only.
 */
#include "platform/cp865.h"

#include <array>

namespace kviro {
namespace {

// The PC screen glyphs of codes 0..31 and 127.
constexpr char32_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by the code minus 128, so byte 0x86 is entry 6, U+00E5.
constexpr char32_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00A4,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

char32_t Cp865ToUnicode(uint8_t code) {
  if (code < 32) return kLowGlyphs[code];
  if (code == 127) return 0x2302;
  if (code < 128) return code;
  return kHighGlyphs[code - 128];
}

int UnicodeToCp865(char32_t ch) {
  // 127 is left out because that code shows U+2302, so U+007F itself ends up as -1.
  if (ch >= 32 && ch < 127) return static_cast<int>(ch);
  for (int i = 0; i < 128; ++i) {
    if (kHighGlyphs[i] == ch) return 128 + i;
  }
  // Starts at 1 because entry 0 is a space, already returned as 32. Code 0 therefore does not
  // survive a round trip.
  for (int i = 1; i < 32; ++i) {
    if (kLowGlyphs[i] == ch) return i;
  }
  if (ch == 0x2302) return 127;
  return -1;
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    // U+00E5 splits into 3 and 0x25, giving the bytes C3 A5.
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

Utf8Char DecodeUtf8(std::string_view text, size_t pos) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  if (lead < 0x80) return {lead, 1, true};
  // The number of continuation bytes and the range the first of them must lie in, which
  // rules out overlong forms, surrogates and codes above U+10FFFF.
  int extra;
  uint8_t low = 0x80, high = 0xBF;
  char32_t ch;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    ch = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    ch = lead & 0x0F;
    // After E0, a second byte below A0 would encode a value under 0x800, which fits in two bytes.
    if (lead == 0xE0) low = 0xA0;
    // ED 9F BF is U+D7FF, the last code before the surrogates.
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    ch = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 1, false};
  }
  size_t length = 1;
  for (int k = 0; k < extra; ++k) {
    if (pos + length >= text.size()) return {0, length, false};
    const uint8_t next = byte(pos + length);
    // The offending byte is not counted, so the caller decodes it afresh: E2 82 41 gives an
    // invalid result of length 2, then "A".
    if (next < low || next > high) return {0, length, false};
    ch = (ch << 6) | (next & 0x3F);
    ++length;
    // The narrowed range holds for the first continuation byte only.
    low = 0x80;
    high = 0xBF;
  }
  return {ch, length, true};
}

std::string Cp(std::string_view utf8) {
  std::string out;
  // Enough for the result, since each step takes at least one byte and adds exactly one.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Char c = DecodeUtf8(utf8, i);
    i += c.length;
    if (!c.valid) {
      out += '?';
    } else if (c.ch < 0x80) {
      // ASCII skips the lookup, which has no code for control characters, so CR and LF pass
      // through unchanged.
      out += static_cast<char>(c.ch);
    } else {
      const int code = UnicodeToCp865(c.ch);
      out += static_cast<char>(code < 0 ? '?' : code);
    }
  }
  return out;
}

std::string Utf8FromCp865(std::string_view cp865) {
  std::string out;
  // Control bytes come out as their screen glyphs: 13 becomes U+266A, not a line end. The cast
  // keeps bytes from 128 up from turning negative where char is signed.
  for (char c : cp865) AppendUtf8(out, Cp865ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string up(text);
  for (char& c : up) c = AsciiUpper(c);
  return up;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Equal sizes let one index serve both texts below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace kviro
