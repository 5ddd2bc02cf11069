// The FILE menu's commands.
#pragma once

namespace kviro {

void SaveProgram();
bool LoadProgram();
void ShowDirectory();
void ChangeDirectory();

}  // namespace kviro
