// The name of the current program file, as the user knows it.
#pragma once

#include <string>

namespace kviro {

extern std::string CurrentFileName;
extern std::string LoadName;

}  // namespace kviro
