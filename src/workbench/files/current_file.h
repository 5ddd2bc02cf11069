// The name of the current program file, as the user knows it.
#pragma once

#include <string>
#include <string_view>

namespace kviro {

extern std::string CurrentFileName;
extern std::string LoadName;

// The own bytes of the current file's name (extension included) where CurrentFileName only
// stands in for them: a name the code page cannot hold, one holding a "\", or one longer than
// the Save prompt holds; empty otherwise.
// Save's unchanged proposal writes to the file by these bytes.
extern std::string CurrentFileSystemName;

// Makes a file just read the current one: its name as CurrentFileName keeps it, and the last
// component of the system path it was read from, remembered where that name stands in for it.
void SetCurrentFile(const std::string& currentName, std::string_view systemPath);

// What the information line shows in the FILE menu: the current directory and the current file
// name with its default extension, the directory cut at its front to fit 80 columns.
std::string FileMenuInfoText();

}  // namespace kviro
