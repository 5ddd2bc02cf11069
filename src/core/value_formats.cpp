/*
 * Turns 16-bit values into text of a steady width and reads decimal numbers from text, with no
 * state kept between calls. The field format builds on the cell format, and ParseStepCount on
 * ReadDecimal, which reports failure in its result instead of throwing.
 */
#include "core/value_formats.h"

#include <algorithm>
#include <cstdio>

#include "core/texts.h"
#include "platform/cp865.h"

namespace kviro {

namespace {

constexpr size_t kFieldColumns = 7;  // the cell text right-aligned in the value field

// Whether a character looks like the minus "-" and is not: the minus sign of typesetting, the
// dashes and hyphens, and the small and full-width forms of "-".
bool LooksLikeMinus(char32_t c) {
  return (c >= 0x2010 && c <= 0x2015) || c == 0x2212 || c == 0xFE58 || c == 0xFE63 || c == 0xFF0D;
}

}  // namespace

std::string FormatCellValue(int16_t value) {
  std::string text = std::to_string(value);
  // The sign column comes first, so the zeros go in behind it: 17 becomes " 0017" and -5 becomes
  // "-0005". Five digits are not cut and give six characters.
  if (text[0] != '-') text.insert(0, 1, ' ');
  while (text.size() < 5) text.insert(1, 1, '0');
  return text;
}

std::string FormatCellField(int16_t value) {
  std::string text = FormatCellValue(value);
  if (text.size() < kFieldColumns) text.insert(0, kFieldColumns - text.size(), ' ');
  return text;
}

std::string FormatOutputValue(int16_t value) {
  return std::to_string(value);
}

DecimalNumber ReadDecimal(std::string_view text, size_t mostDigits, bool signAllowed) {
  DecimalNumber number;
  size_t i = 0;
  if (signAllowed && !text.empty() && (text[0] == '+' || text[0] == '-')) {
    number.negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return number;
  // Every character is checked before the length, so a long text with a letter in it is
  // NotANumber, not TooLong.
  for (size_t k = i; k < text.size(); ++k) {
    if (text[k] < '0' || text[k] > '9') return number;
  }
  while (i + 1 < text.size() && text[i] == '0') ++i;
  // Leading zeros are already skipped, except a last one, so "000" reads as 0. With at most 19
  // digits left, the sum below cannot overflow 64 bits.
  if (text.size() - i > std::min(mostDigits, kMostDecimalDigits)) {
    number.result = DecimalResult::TooLong;
    return number;
  }
  for (; i < text.size(); ++i) number.magnitude = number.magnitude * 10 + (text[i] - '0');
  number.result = DecimalResult::Ok;
  return number;
}

StepCount ParseStepCount(std::string_view text) {
  const DecimalNumber count = ReadDecimal(text, kMostDecimalDigits, false);
  if (count.result != DecimalResult::Ok) return {};
  return {count.magnitude, true};
}

std::string NotAMinusHint(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = DecodeUtf8(text, i);
    if (c.valid && LooksLikeMinus(c.ch)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c.ch));
      // Quotes the character's own bytes as typed, next to its code point.
      return Fill(Tr(" (\"%1\" er %2, ikke et minus: skriv -)"), {text.substr(i, c.length), code});
    }
    i += c.length;
  }
  return "";
}

}  // namespace kviro
