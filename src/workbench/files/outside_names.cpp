// The names a file from outside the workbench may take in a folder.
#include "workbench/files/outside_names.h"

#include "core/path_names.h"
#include "platform/cp865.h"
#include "platform/file_system.h"

namespace kviro {

namespace {

constexpr char32_t kNoBreakSpace = 0xA0;  // the code page's blank at 255

// Whether a character is a C0 or C1 control character, or DEL.
bool ControlCharacter(char32_t ch) {
  return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

// Whether a character is a blank that trimming would take away.
bool Blank(char32_t ch) {
  return ch == ' ' || ch == kNoBreakSpace;
}

}  // namespace

bool OutsideNameCharacter(char32_t ch) {
  const int code = UnicodeToCp865(ch);
  return code >= 32 && code != 127;
}

OutsideNameProblem CheckOutsideName(std::string_view utf8) {
  if (utf8.empty()) return OutsideNameProblem::Empty;
  size_t characters = 0;
  bool foreign = false;
  bool control = false;
  bool separator = false;
  char32_t first = 0;
  char32_t last = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    const Utf8Char c = DecodeUtf8(utf8, pos);
    pos += c.length;
    if (characters == 0) first = c.valid ? c.ch : 0;
    last = c.valid ? c.ch : 0;
    ++characters;
    if (!c.valid) {
      foreign = true;
    } else if (ControlCharacter(c.ch)) {
      control = true;
    } else if (c.ch == '/' || c.ch == '\\') {
      separator = true;
    } else if (!OutsideNameCharacter(c.ch)) {
      foreign = true;
    }
  }
  if (control) return OutsideNameProblem::ControlCharacter;
  if (separator) return OutsideNameProblem::Separator;
  if (utf8.front() == '.') return OutsideNameProblem::LeadingDot;
  if (Blank(first) || Blank(last)) return OutsideNameProblem::OuterBlank;
  const size_t extension = sizeof kProgramExtension - 1;
  if (utf8.size() <= extension || !IsProgramExtension(utf8.substr(utf8.size() - extension))) {
    return OutsideNameProblem::NotProgram;
  }
  if (foreign) return OutsideNameProblem::ForeignCharacter;
  if (characters > kLongestOutsideName) return OutsideNameProblem::TooLong;
  return OutsideNameProblem::None;
}

bool SameOutsideName(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const ProgramNameText first = ProgramName(a);
  const ProgramNameText second = ProgramName(b);
  return first.exact && second.exact && SameNameIgnoringCase(first.name, second.name);
}

}  // namespace kviro
