// Code page 865, the screen's character set, and its mapping to Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kviro {

// The Unicode character the PC screen shows for a code page 865 byte (0..31 and 127 included).
char32_t Cp865ToUnicode(uint8_t code);

// The code page 865 byte for a Unicode character, or -1 when the code page lacks it.
int UnicodeToCp865(char32_t ch);

// One character decoded from UTF-8: its code and the number of bytes it took. Bytes that are
// not UTF-8 (a stray or missing continuation byte, an overlong form, a surrogate, a code above
// U+10FFFF) give valid false and take the longest start of a well-formed sequence, at least one
// byte.
struct Utf8Char {
  char32_t ch = 0;
  size_t length = 1;
  bool valid = false;
};

// Decodes the character that starts at byte pos of a UTF-8 text (pos below its size).
Utf8Char DecodeUtf8(std::string_view text, size_t pos);

// Converts UTF-8 text (as written in this source) to code page 865 bytes; characters the code
// page lacks and bytes that are not UTF-8 become '?'.
std::string Cp(std::string_view utf8);

// Converts code page 865 bytes to UTF-8, for dumps and the terminal.
std::string Utf8FromCp865(std::string_view cp865);

// The capital of an ASCII letter a..z; every other byte stays as it is.
constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A text with its letters a..z made capitals; every other byte stays.
std::string AsciiUpper(std::string_view text);

// Whether two texts are equal with the letters a..z taken as their capitals.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

// Appends the UTF-8 form of one character.
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace kviro
