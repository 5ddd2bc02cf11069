/*
 * The reset calls return at once and change no state.
 */
#include "shell/reset_commands.h"

namespace kviro {

void ResetRegisters() {}

void ResetOutputPanel() {}

void ResetMemory() {}

}  // namespace kviro
