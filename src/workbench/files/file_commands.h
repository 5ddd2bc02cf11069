// The FILE menu's commands.
#pragma once

namespace kviro {

// The Save command: asks for a name and writes the machine state as a program file.
void SaveProgram();

// Runs the Load command until a file has been read or the user leaves the prompt; true when a
// program replaced the machine state.
bool LoadProgram();

// Asks for a mask once and lists the matching entries of that directory.
void ShowDirectory();

// Asks for a directory until the change succeeds or the user leaves the prompt.
void ChangeDirectory();

}  // namespace kviro
