// Assembler source for the decimal machine: mnemonics, labels, data, P=, A= and @, turned into
// a machine state; and a machine state written back as such source.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/machine_state.h"

namespace kviro {

// One error in a source, at a 1-based line and column.
struct SourceError {
  int line = 0;
  int column = 0;
  std::string message;  // Danish
};

struct Assembly {
  MachineState state;
  std::vector<SourceError> errors;  // in source order; the state means nothing unless empty
};

// The length of the UTF-8 byte order mark a text starts with (as some editors write), else 0.
inline size_t SkipByteOrderMark(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

// Assembles a whole source (a leading byte order mark is skipped).
Assembly Assemble(std::string_view source);

// The source that Assemble turns back into the state: A and P first, then every cell in order,
// as mnemonic and address where the value is an instruction word (opcode 0..12, not negative),
// else as a number, each with its address and value as the memory panel shows them.
std::string Disassemble(const MachineState& state, std::string_view title);

// Formats an error as compilers do: "file:line:column: message".
std::string ErrorLine(std::string_view fileName, const SourceError& error);

}  // namespace kviro
