// The program: start-up and the menu loop, on whatever terminal device is installed.
#pragma once

namespace kviro {

// Draws the workbench as start-up does: title bar, work area, panels, the main menu's title,
// frame lines and information line.
void DrawWorkbench();

// Runs the whole program from start-up to quit and returns its exit code.
int RunKviro();

}  // namespace kviro
