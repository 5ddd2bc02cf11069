#include "files/file_commands.h"

namespace kviro {

void SaveProgram() {}

}  // namespace kviro
