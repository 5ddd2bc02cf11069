#include "machine/program_io.h"

namespace kviro {

OutputLog ProgramOutput;

void AppendOutputLine(std::string_view) {}

void ScrollOutputLog() {}

void WriteOutputValue(int16_t) {}

bool ReadInputValue(int) { return false; }

}  // namespace kviro
