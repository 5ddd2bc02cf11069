// The NULSTIL menu's commands.
#pragma once

namespace kviro {

// Sets A and P to 0 and redraws both register boxes.
void ResetRegisters();

// Empties the output panel: six blank lines drawn, then the log counts as empty again.
void ResetOutputPanel();

// Asks, and on a yes clears all 100 cells and shows cells 0..31 in the memory panel.
void ResetMemory();  // asks first

}  // namespace kviro
