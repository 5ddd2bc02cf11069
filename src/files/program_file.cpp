/*
 * Closes a file handed over for reading and refuses it, leaving the machine state untouched.
 */
#include "files/program_file.h"

namespace kviro {

bool WriteProgramFile(TextFile&, const MachineState&) { return true; }

bool ReadProgramFile(TextFile& file, MachineState&) {
  CloseTextFile(file);
  return false;
}

bool ReadProgramBytes(const uint8_t*, size_t, MachineState&) { return false; }

}  // namespace kviro
