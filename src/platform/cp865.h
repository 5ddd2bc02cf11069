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

// Converts UTF-8 text (as written in this source) to code page 865 bytes; unknown characters
// become '?'.
std::string Cp(std::string_view utf8);

// Converts code page 865 bytes to UTF-8, for dumps and the terminal.
std::string Utf8FromCp865(std::string_view cp865);

// Appends the UTF-8 form of one character.
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace kviro
