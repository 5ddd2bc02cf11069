// A running program's input and output through the "Skærm:" output panel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kviro {

struct MachineState;

constexpr int16_t kDivisionByZeroValue = 11111;  // no cell can hold it

struct OutputLog {
  std::string lines[7];  // lines[1..6]; line i is shown from column 28 of row 14 + i
  int next = 1;          // 1: empty, 7: full
};

extern OutputLog ProgramOutput;

// Stores a padded text as the next line and shows it, scrolling when the log is full.
void AppendOutputLine(std::string_view text);

// Moves the lines up by one and redraws all six (only when next is 7).
void ScrollOutputLog();

// The UD hook: writes a value (or "DIVISION MED 0" for 11111) as a new line.
void WriteOutputValue(int16_t value);

// The IND hook: reads a number into the state's cell; false when the user ended the program.
bool ReadInputValue(MachineState& state, int cell);

}  // namespace kviro
