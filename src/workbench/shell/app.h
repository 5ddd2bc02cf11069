// The program: start-up and the menu loop, on whatever terminal device is installed.
#pragma once

#include <string>

#include "core/machine_state.h"

namespace kviro {

// Draws the workbench as start-up does: title bar, work area, panels, the main menu's title,
// frame lines and information line.
void DrawWorkbench();

// Makes the next start-up begin with this program loaded, as a successful Load leaves it (the
// system path is the file it was read from; empty when it came from no file).
void SetStartingProgram(const MachineState& state, const std::string& currentFileName,
                        const std::string& systemPath = {});

// Runs the whole program from start-up to quit and returns its exit code.
int RunKviro();

}  // namespace kviro
