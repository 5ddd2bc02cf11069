// The names a file from outside the workbench (an upload on the web page) may take in a folder,
// so that Dir and Load list it and a typed name reaches it.
#pragma once

#include <cstddef>
#include <string_view>

#include "workbench/screen/line_input.h"

namespace kviro {

// Why a name from outside cannot be a program file's name; the page tells the user by number.
enum class OutsideNameProblem {
  None = 0,
  Empty = 1,
  ControlCharacter = 2,  // U+0000..U+001F or U+007F..U+009F
  Separator = 3,         // "/" or "\"
  LeadingDot = 4,
  OuterBlank = 5,        // a blank at the front or the end
  NotProgram = 6,        // no ".KVR" (any letter case) behind at least one character
  ForeignCharacter = 7,  // a character the code page lacks, or bytes that are not UTF-8
  TooLong = 8,           // more characters than a typed name holds
};

constexpr size_t kLongestOutsideName = kLongestEditText;  // characters of a name at most

// Whether a character may stand in such a name: the code page has it at 32..126 or 128..255.
bool OutsideNameCharacter(char32_t ch);

// The first problem a name (UTF-8) has, in the order of the enum.
OutsideNameProblem CheckOutsideName(std::string_view utf8);

// Whether the workbench takes two names of a folder (UTF-8, as the system has them) for one:
// the same bytes, or both converting exactly and equal with a..z, æ, ø and å folded.
bool SameOutsideName(std::string_view a, std::string_view b);

}  // namespace kviro
