// Feeds arbitrary bytes to the assembler and the case-file reader: they must never crash, and a
// source that assembles must give the same machine state again after dis and asm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/assembler.h"
#include "core/case_file.h"
#include "core/run_loop.h"

// Assembles the bytes, and checks the round trip of what they assemble to.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kviro::ParseCases(text);
  const kviro::Assembly first = kviro::Assemble(text);
  if (!first.errors.empty()) return 0;
  const kviro::Assembly again = kviro::Assemble(kviro::Disassemble(first.state, "fuzz"));
  if (!again.errors.empty()) abort();
  if (!kviro::SameMachineState(first.state, again.state)) abort();
  return 0;
}
