// Quitting: the question, and the orderly end of the program on a yes.
#pragma once

namespace kviro {

// Asks whether to quit; on a yes runs the closing sequence and returns true (the program then
// ends with exit code 0), on a no returns false.
bool QuitProgram();

}  // namespace kviro
