#include "files/path_names.h"

namespace kviro {

// Splits a name at its last "/" or "\" and the first "." of the last component; a colon is
// an ordinary character of a name.
SplitName SplitPath(const std::string& name) {
  SplitName split;
  const size_t separator = name.find_last_of("/\\");
  const size_t start = separator == std::string::npos ? 0 : separator + 1;
  split.directory = name.substr(0, start);
  const size_t dot = name.find('.', start);
  if (dot == std::string::npos) {
    split.base = name.substr(start);
  } else {
    split.base = name.substr(start, dot - start);
    split.extension = name.substr(dot);
  }
  return split;
}

// Converts the letters a..z to capitals; every other byte stays.
void CapitaliseAsciiLetters(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

// A "\" typed by the user stands for the separator "/".
std::string WithSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// Whether an extension is ".KVR" in any letter case.
static bool IsProgramExtension(const std::string& extension) {
  if (extension.size() != 4 || extension[0] != '.') return false;
  const char* kvr = "KVR";
  for (int i = 0; i < 3; ++i) {
    char c = extension[i + 1];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kvr[i]) return false;
  }
  return true;
}

// The base name of a full name, with its extension unless that is ".KVR" or empty.
std::string CurrentNameOf(const std::string& fullName) {
  const SplitName split = SplitPath(fullName);
  if (split.extension.empty() || IsProgramExtension(split.extension)) return split.base;
  return split.base + split.extension;
}

}  // namespace kviro
