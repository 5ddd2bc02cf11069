// Run and Steprun: executing the program in memory while the workbench shows what happens.
#pragma once

namespace kviro {

enum class RunMode { Run, Steprun };

// Runs the program in memory from the current P, continuously or step by step, and returns to
// the menu with the status line blank, the marker removed and Normal remembered.
void RunProgram(RunMode mode);

}  // namespace kviro
