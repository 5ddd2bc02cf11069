#include "shell/quit.h"

namespace kviro {

bool QuitProgram() { return true; }

}  // namespace kviro
