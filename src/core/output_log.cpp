/*
 * Keeps a rolling window of output: appending to a full log first drops the oldest line.
 */
#include "core/output_log.h"

namespace kviro {

OutputLog ProgramOutput;

void ScrollOutputLog(OutputLog& log) {
  log.next = kOutputLines;
  for (int i = 1; i < kOutputLines; ++i) log.lines[i] = log.lines[i + 1];
  log.lines[kOutputLines] = std::string(kOutputLineWidth, ' ');
}

int AppendOutputLine(OutputLog& log, std::string_view text) {
  if (OutputLogFull(log)) ScrollOutputLog(log);
  const int line = log.next;
  log.lines[line] = std::string(text);
  // After a scroll this makes next 7 again, so the log stays full.
  log.next = line + 1;
  return line;
}

std::string PadOutputLine(std::string text) {
  if (text.size() < kOutputLineWidth) text.append(kOutputLineWidth - text.size(), ' ');
  return text;
}

}  // namespace kviro
