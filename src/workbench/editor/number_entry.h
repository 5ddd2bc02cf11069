// The number entry field used by Edit and by IND, and the key prompt for messages.
#pragma once

#include <cstdint>
#include <string>

#include "core/entered_number.h"

namespace kviro {

// What an entry came to: the number as ClassifyEnteredNumber gives it (Cancelled for ESC, or
// Enter on an emptied field), and the text as it stood on the field when the entry ended.
struct NumberEntry {
  int16_t value = 0;
  EntryResult result = EntryResult::Cancelled;
  std::string text;
};

// Lets the user type a number in a field at (column, row), from the key that opened it;
// fieldWidth 8 (a value), 4 (P) or 0 (IND).
NumberEntry getinst(int column, int row, int fieldWidth, uint8_t firstKey, bool highlight);

// Completes a message on row 4 with " - Tryk på en tast ", waits for a key and blanks row 4.
void PressAnyKey(bool beep);

}  // namespace kviro
