#include "files/path_names.h"

namespace kviro {

SplitName SplitPath(const std::string& name) { return SplitName{"", name, ""}; }

std::string CurrentNameOf(const std::string& fullName) { return fullName; }

}  // namespace kviro
