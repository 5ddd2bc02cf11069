// The FILE menu's commands.
#pragma once

namespace kviro {

void SaveProgram();
void LoadProgram();
void ShowDirectory();
void ChangeDirectory();

}  // namespace kviro
