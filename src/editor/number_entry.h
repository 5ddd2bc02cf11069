// The number entry field used by Edit and by IND, and the key prompt for messages.
#pragma once

#include <cstdint>
#include <string>

#include "editor/entered_number.h"

namespace kviro {

// Reads a number in a field at (column, row); fieldWidth 8 (value), 4 (P) or 0 (IND).
int16_t getinst(int column, int row, int fieldWidth, uint8_t firstKey, bool highlight,
                std::string& entryText, EntryResult& result);

// Completes a message on row 4 with " - Tryk på en tast ", waits for a key and blanks row 4.
void PressAnyKey(bool beep);

}  // namespace kviro
