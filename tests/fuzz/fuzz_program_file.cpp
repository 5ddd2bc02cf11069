// Feeds arbitrary bytes to the program file reader: it must never crash, and a refused file
// must leave the machine state exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/machine_state.h"
#include "core/program_file.h"

// Reads the bytes into a marked state and checks what the reader left behind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kviro::MachineState state;
  state.A = -1234;
  state.P = 42;
  for (int i = 0; i < kviro::kMemoryCells; ++i) state.memory[i] = static_cast<int16_t>(-i);
  const kviro::MachineState before = state;
  const bool loaded =
      kviro::ReadProgramBytes(data, size, state).result == kviro::ProgramFileResult::Ok;
  if (!loaded && std::memcmp(&state, &before, sizeof state) != 0) abort();
  if (loaded) {
    if (state.A < -kviro::kWordMax || state.A > kviro::kWordMax) abort();
    if (state.P < 0 || state.P >= kviro::kMemoryCells) abort();
    for (int16_t cell : state.memory) {
      if (cell < -kviro::kWordMax || cell > kviro::kWordMax) abort();
    }
  }
  return 0;
}
