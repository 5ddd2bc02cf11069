// The number entry field used by Edit and by IND, and the key prompt for messages.
#pragma once

#include <cstdint>
#include <string>

namespace kviro {

enum class EntryResult { Accepted = 0, Cancelled = 1, OutOfRange = 2, NotANumber = 3 };

// The upper bounds of the two ranges: values -9999..9999, the program counter 0..99.
constexpr int kEntryValueMax = 9999;
constexpr int kEntryCounterMax = 99;

// Reads a number in a field at (column, row); fieldWidth 8 (value), 4 (P) or 0 (IND).
int16_t getinst(int column, int row, int fieldWidth, uint8_t firstKey, bool highlight,
                std::string& entryText, EntryResult& result);

// Converts an optional sign followed by one or more digits; false for any other text.
bool ParseEntryText(const std::string& text, int32_t& number);

// Completes a message on row 4 with " - Tryk på en tast ", waits for a key and blanks row 4.
void PressAnyKey(bool beep);

}  // namespace kviro
