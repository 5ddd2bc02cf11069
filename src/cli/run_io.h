// The program's input and output for `kviro run`: IND from a list or from a stream one line at
// a time, UD to standard output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine_state.h"
#include "core/run_loop.h"
#include "platform/file_system.h"

namespace kviro::cli {

constexpr int kExitUsage = 2;  // a command-line error, or input that is not a number

// The numbers of --input, or why they are none.
struct InputList {
  std::vector<int16_t> values;
  std::string problem;  // names the entry that is not a whole number -9999..9999
  bool ok = false;
};

// Reads the numbers of --input, separated by commas or blanks (spaces, tabs, line ends: "3,4,-5",
// "3 4 -5", "3, 4", "3\n4"), each a whole number -9999..9999 as a case file has them; an empty
// or blank text is no numbers.
InputList ParseInputList(std::string_view text);

// What the last IND found.
enum class InputResult { Ok, RanOut, NotANumber };

// The outcome of the last IND: its operand, the cell holding it, the numbers read before it
// and, for NotANumber, the text it found.
struct InputOutcome {
  InputResult result = InputResult::Ok;
  int cell = 0;
  int at = 0;
  size_t read = 0;
  std::string text;
  std::string hint;  // for a character in it that looks like a minus (NotAMinusHint)
};

// The Io of `kviro run`.
class CommandLineIo {
 public:
  explicit CommandLineIo(std::FILE* out) : out_(out) {}
  // IND takes the values of a list.
  void UseInputList(const std::vector<int16_t>& values) { inputs_ = values; }
  // IND reads one line of the stream each time.
  void UseInputStream(std::FILE* in) { in_ = in; }

  // Stores the next input into the cell; false when there is none or it is no number
  // (LastInput tells which).
  bool ReadInput(MachineState& state, int cell) {
    last_.cell = cell;
    // P has moved past the IND already.
    last_.at = (state.P + kMemoryCells - 1) % kMemoryCells;
    if (in_ != nullptr) return ReadInputLine(state, cell);
    if (next_ >= inputs_.size()) {
      last_.result = InputResult::RanOut;
      return false;
    }
    state.memory[cell] = inputs_[next_++];
    last_.read = next_;
    return true;
  }
  // What the last IND found.
  const InputOutcome& LastInput() const { return last_; }
  // Writes a value as a line of standard output.
  void WriteOutput(MachineState&, int16_t value);
  // Writes "DIVISION MED 0" as a line of standard output.
  void DivisionByZero(MachineState&);
  // Nothing to show of a written cell.
  void CellChanged(MachineState&, int) {}
  // Writes text (a trace that goes with the output) between the output lines, in order.
  void WriteText(std::string_view text);
  // Whether IND reads from a stream.
  bool ReadsStream() const { return in_ != nullptr; }

  // Writes what is still buffered; false when standard output failed at any time.
  bool Finish();

 private:
  // Reads one line from the stream into the cell (a line ends in LF, CR LF or a lone CR); false
  // at its end or for a bad line.
  bool ReadInputLine(MachineState& state, int cell);
  // Writes the buffered output to the stream.
  void Flush();

  std::FILE* out_;
  std::FILE* in_ = nullptr;
  std::vector<int16_t> inputs_;
  size_t next_ = 0;
  InputOutcome last_;
  bool afterCarriageReturn_ = false;  // the last line read ended in a CR
  bool firstLine_ = true;             // no line has been read yet
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace kviro::cli
