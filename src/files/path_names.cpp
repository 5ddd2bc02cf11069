#include "files/path_names.h"

namespace kviro {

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

void CapitaliseAsciiLetters(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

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

std::string CurrentNameOf(const std::string& fullName) {
  const SplitName split = SplitPath(fullName);
  if (split.extension.empty()) return split.base;
  // ".KVR" is left out only where the default extension gives it back: a base whose last part
  // (behind a ":") is longer than 8 characters keeps it, or the name would lead to another file.
  const size_t colon = split.base.rfind(':');
  const size_t lastPart =
      colon == std::string::npos ? split.base.size() : split.base.size() - colon - 1;
  if (IsProgramExtension(split.extension) && lastPart <= 8) return split.base;
  return split.base + split.extension;
}

}  // namespace kviro
