// Run and Steprun: executing the program in memory while the workbench shows what happens.
#pragma once

namespace kviro {

enum class RunMode { Run, Steprun };

void RunProgram(RunMode mode);

}  // namespace kviro
