// Splitting a file name into directory part, base name and extension.
#pragma once

#include <string>

namespace kviro {

struct SplitName {
  std::string directory;  // up to and including the last separator ("/" or "\")
  std::string base;       // the last component up to its first "."
  std::string extension;  // from that "." to the end, the dot included
};

SplitName SplitPath(const std::string& name);

// The name as CurrentFileName keeps it: base name, plus the extension unless it is ".KVR" or
// empty.
std::string CurrentNameOf(const std::string& fullName);

}  // namespace kviro
