// The name of the current program file, as the user knows it.
#pragma once

#include <string>

namespace kviro {

extern std::string CurrentFileName;
extern std::string LoadName;

// What the information line shows in the FILE menu: the current directory and the current file
// name with its default extension, the directory cut at its front to fit 80 columns.
std::string FileMenuInfoText();

}  // namespace kviro
