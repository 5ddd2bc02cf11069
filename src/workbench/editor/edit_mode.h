// Edit mode: typing a program into memory and setting A and P.
#pragma once

#include <string>

namespace kviro {

// Moves a cursor over the memory cells and the registers and stores typed numbers, until ESC.
void EditMode();

// The status line of Edit: the four arrows and the key summary, in code page 865.
std::string EditStatusText();

}  // namespace kviro
