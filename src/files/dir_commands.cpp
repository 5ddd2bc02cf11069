/*
 * Gives both directory commands empty bodies, so calling them changes nothing.
 */
#include "files/file_commands.h"

namespace kviro {

void ShowDirectory() {}

void ChangeDirectory() {}

}  // namespace kviro
