// The lines of the "Skærm:" output panel as a running program leaves them: six lines and the
// number of the next one. Only the model; the output panel draws it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kviro {

constexpr int kOutputLines = 6;
constexpr size_t kOutputLineWidth = 14;  // a line's text, padded with blanks

struct OutputLog {
  std::string lines[kOutputLines + 1];  // lines[1..6]; line i is shown from column 28 of row 14 + i
  int next = 1;                         // 1: empty, 7: full
};

extern OutputLog ProgramOutput;

// Whether the log is full, so that a new line needs a scroll first.
inline bool OutputLogFull(const OutputLog& log) {
  return log.next > kOutputLines;
}

// Moves the lines up by one (the oldest is lost, line 6 becomes blank) and makes 6 the next line.
void ScrollOutputLog(OutputLog& log);

// Stores a text as the next line, scrolling first when the log is full; returns its number.
int AppendOutputLine(OutputLog& log, std::string_view text);

// A text padded with blanks on the right to the width of an output line.
std::string PadOutputLine(std::string text);

}  // namespace kviro
