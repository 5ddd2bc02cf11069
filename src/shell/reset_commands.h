// The NULSTIL menu's commands.
#pragma once

namespace kviro {

void ResetRegisters();
void ResetOutputPanel();
void ResetMemory();  // asks first

}  // namespace kviro
