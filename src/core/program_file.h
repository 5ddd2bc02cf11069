// The program file: 102 text lines holding A, P and the 100 cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/machine_state.h"
#include "platform/file_system.h"

namespace kviro {

// Why a program file was refused, in file order: the first problem found.
enum class ProgramFileResult {
  Ok,
  BadHeader,     // line 1 is not "KVIRO DECIMAL"
  BadRegisters,  // A or P is not a number or out of range
  BadCell,       // a cell's line holds the wrong address or a bad or out-of-range value
  ReadError,     // the system reported an error while reading
};

// The outcome of reading a program file; cell names the refused cell for BadCell.
struct ProgramFileRead {
  ProgramFileResult result = ProgramFileResult::Ok;
  int cell = 0;
};

// The 102 lines of the machine state as a program file holds them, each ended by CR LF.
std::string ProgramFileText(const MachineState& state);

// Writes the 102 lines of the machine state; true when every line was written.
bool WriteProgramFile(TextFile& file, const MachineState& state);

// Reads a program file, closes it, and on a valid file copies it into the state at once.
// On any other result the state is unchanged.
ProgramFileRead ReadProgramFile(TextFile& file, MachineState& state);

// The same reading and checking over bytes in memory (for tests and fuzzing).
ProgramFileRead ReadProgramBytes(const uint8_t* data, size_t size, MachineState& state);

// A short Danish sentence saying why a file was refused ("" for Ok).
std::string ProgramFileProblem(const ProgramFileRead& read);

enum class SaveResult { Ok, CannotCreate, WriteFailed };

// Saves the state as a program file the safe way to a file named by its system path, its bytes
// taken as they are: the old file is replaced only when the whole new one has reached the disk.
SaveResult SaveProgramSystemFile(const std::string& systemPath, const MachineState& state);

// Writes the state into a file created for writing and commits it (WriteFailed: the file is
// discarded, an old one keeps its bytes); the second half of every save.
SaveResult FinishProgramFile(TextFile& file, const MachineState& state);

}  // namespace kviro
