// Feeds arbitrary bytes to the assembler and the case-file reader: they must never crash; a
// source that assembles must give the same machine state again after dis and asm, with a map of
// its cells that agrees with it; and the bytes read as a machine state must come back whole
// from their listing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/assembler.h"
#include "core/case_file.h"
#include "core/run_loop.h"

namespace {

// Aborts when the listing of a state does not assemble back into it.
void CheckListing(const kviro::MachineState& state) {
  const kviro::Assembly again = kviro::Assemble(kviro::Disassemble(state, "fuzz"));
  if (!again.errors.empty()) abort();
  if (!kviro::SameMachineState(state, again.state)) abort();
}

// Aborts when the map of an assembled source disagrees with its state.
void CheckMap(const kviro::Assembly& assembly) {
  for (int cell = 0; cell < kviro::kMemoryCells; ++cell) {
    const bool placed = assembly.use[cell] != kviro::CellUse::Unplaced;
    if (placed != (assembly.placedLine[cell] > 0)) abort();
    if (!placed && assembly.state.memory[cell] != 0) abort();
  }
  for (const kviro::SourceLabel& label : assembly.labels) {
    if (label.address < 0 || label.address > kviro::kMemoryCells || label.line < 1) abort();
  }
}

}  // namespace

// Assembles the bytes, and checks the round trip of what they assemble to and of the state the
// bytes themselves make.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kviro::ParseCases(text);
  const kviro::Assembly first = kviro::Assemble(text);
  if (!first.errors.empty() && !first.warnings.empty()) abort();
  if (first.errors.empty()) {
    CheckMap(first);
    CheckListing(first.state);
  }
  // The bytes as cells, A and P, each brought into its range.
  kviro::MachineState state;
  for (size_t i = 0; i + 1 < size && i / 2 < kviro::kMemoryCells + 2; i += 2) {
    int value = static_cast<int16_t>(data[i] | (data[i + 1] << 8)) % (kviro::kWordMax + 1);
    const size_t cell = i / 2;
    if (cell < kviro::kMemoryCells) {
      state.memory[cell] = static_cast<int16_t>(value);
    } else if (cell == kviro::kMemoryCells) {
      state.A = value;
    } else {
      state.P = static_cast<int16_t>((value < 0 ? -value : value) % kviro::kMemoryCells);
    }
  }
  CheckListing(state);
  return 0;
}
