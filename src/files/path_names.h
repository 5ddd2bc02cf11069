// Splitting a file name into directory part, base name and extension.
#pragma once

#include <string>

namespace kviro {

struct SplitName {
  std::string directory;  // up to and including the last separator ("/" or "\")
  std::string base;       // the last component up to its first "."
  std::string extension;  // from that "." to the end, the dot included
};

// Splits a name at its last "/" or "\" and the first "." of the last component; a colon is
// an ordinary character of a name.
SplitName SplitPath(const std::string& name);

// Converts the letters a..z to capitals; every other byte stays.
void CapitaliseAsciiLetters(std::string& text);

// A "\" typed by the user stands for the separator "/".
std::string WithSlashes(std::string path);

// The name as CurrentFileName keeps it: base name, plus the extension unless it is empty or
// ".KVR" that the default extension gives back (a base of at most 8 characters behind any ":").
std::string CurrentNameOf(const std::string& fullName);

}  // namespace kviro
