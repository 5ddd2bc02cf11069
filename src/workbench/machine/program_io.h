// A running program's input and output through the "Skærm:" output panel.
#pragma once

#include <cstdint>

#include "core/output_log.h"

namespace kviro {

struct MachineState;

constexpr int16_t kDivisionByZeroValue = 11111;  // no cell can hold it

// The UD hook: writes a value (or "DIVISION MED 0" for 11111) as a new line.
void WriteOutputValue(int16_t value);

// The IND hook: reads a number into the state's cell; false when the user ended the program.
bool ReadInputValue(MachineState& state, int cell);

}  // namespace kviro
