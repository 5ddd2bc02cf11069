#include "files/file_commands.h"

namespace kviro {

void LoadProgram() {}

}  // namespace kviro
