// The program: start-up and the menu loop, on whatever terminal device is installed.
#pragma once

namespace kviro {

// Runs the whole program from start-up to quit and returns its exit code.
int RunKviro();

}  // namespace kviro
