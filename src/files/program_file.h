// The program file: 102 text lines holding A, P and the 100 cells.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/machine_state.h"
#include "platform/file_system.h"

namespace kviro {

// Writes the 102 lines of the machine state; returns true when writing any line failed.
bool WriteProgramFile(TextFile& file, const MachineState& state);

// Reads a program file, closes it, and on a valid file copies it into the state at once.
// Returns true for a committed load; on false the state is unchanged.
bool ReadProgramFile(TextFile& file, MachineState& state);

// The same reading and checking over bytes in memory (for tests and fuzzing).
bool ReadProgramBytes(const uint8_t* data, size_t size, MachineState& state);

}  // namespace kviro
