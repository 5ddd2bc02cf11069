// Assembler source for the decimal machine: mnemonics, labels (Danish letters allowed), data,
// addresses written as a number, a label or label+N, P=, A=, @ and "label @ N", comments after
// ";" or "#"; turned into a machine state with a map of what each cell came from. And a machine
// state written back as readable source: the cells reached from P as instructions with labels,
// the others as numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine_state.h"

namespace kviro {

// One error or warning in a source, at a 1-based line and column (line 0: the source as a
// whole).
struct SourceError {
  int line = 0;
  int column = 0;
  std::string message;  // Danish
};

// What the source put into a cell.
enum class CellUse : uint8_t {
  Unplaced,     // nothing: the cell is 0
  Instruction,  // a mnemonic
  Data,         // a number
};

// A label of a source and the cell it names.
struct SourceLabel {
  std::string name;  // as written where it is defined
  int address = 0;
  int line = 0;
};

struct Assembly {
  MachineState state;
  std::vector<SourceError> errors;    // by line, causes first; the state means nothing unless empty
  std::vector<SourceError> warnings;  // only for a source without errors; nothing fails by them
  std::vector<SourceLabel> labels;    // in the order they are defined
  CellUse use[kMemoryCells] = {};
  int placedLine[kMemoryCells] = {};  // the line that placed each cell, 0 for none
};

// The length of the UTF-8 byte order mark a text starts with (as some editors write), else 0.
inline size_t SkipByteOrderMark(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

// Assembles a whole source (a leading byte order mark is skipped). A source saved as UTF-16, or
// with bytes that are not UTF-8 outside its comments (as Latin-1 gives them), gets one error
// asking for it as UTF-8. Errors are in source order, except that where there are others, the
// labels not defined come after them (they may follow from a line that was to define them). A
// source without errors is checked for a STOP that P can reach and for data cells that P can
// reach as instructions; what it finds becomes warnings.
Assembly Assemble(std::string_view source);

// The cells that execution from P can reach, following both ways of every conditional jump
// (the program's own changes to its cells are not foreseen).
struct CodeReach {
  bool code[kMemoryCells] = {};
  bool stopReached = false;  // a STOP is among them
};

// Follows execution from P through the cells as they are.
CodeReach ReachFromP(const MachineState& state);

// Whether a word is written as a mnemonic and an address: opcode 0..12, not negative.
bool IsInstructionWord(int16_t word);

// The mnemonic of an opcode without its padding ("TOM", "HENT").
std::string MnemonicName(int opcode);

// A listing one can read that Assemble turns back into the state: the cells reached from P as
// mnemonics whose addresses are labels ("start" at P, "kodeNN" for jump targets, "dataNN" for
// the cells instructions use), every other cell as a number, each line with its address and
// value as the memory panel shows them; zero cells that are neither reached nor labelled are
// left out ("@ N" places what follows them; "name @ N" names a cell left out at the end).
std::string Disassemble(const MachineState& state, std::string_view title);

// A text as an error message quotes it: a character that shows as nothing or as a blank (the
// byte order mark, a no-break space, a zero-width space, a direction mark, ...) and a
// combining mark with no character before it to sit on (it would sit on the quote) as
// <U+XXXX>, all else as it is (control characters and bytes that are not UTF-8 are left to the
// escaping of the output).
std::string VisibleText(std::string_view text);

// Formats an error as compilers do: "file:line:column: message" ("file: message" for line 0).
std::string ErrorLine(std::string_view fileName, const SourceError& error);

}  // namespace kviro
