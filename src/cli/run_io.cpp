#include "cli/run_io.h"

#include "core/case_file.h"
#include "core/entered_number.h"
#include "core/value_formats.h"

namespace kviro::cli {

namespace {

constexpr size_t kOutputBuffer = 1 << 16;   // output bytes gathered before a write
constexpr size_t kLongestInputLine = 1000;  // a longer input line is refused whole

// The text without blanks, tabs and a CR at either end.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

InputList ParseInputList(std::string_view text) {
  InputList list;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string_view entry =
        text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    size_t numbers = 0;
    for (size_t i = 0; i < entry.size();) {
      if (entry[i] == ' ' || entry[i] == '\t') {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < entry.size() && entry[end] != ' ' && entry[end] != '\t') ++end;
      const std::string_view number = entry.substr(i, end - i);
      const WholeNumber v = ReadWholeNumber(number);
      if (v.result != WholeNumberResult::Ok) {
        list.problem =
            "\"" + VisibleText(number) + "\" " +
            (v.result == WholeNumberResult::OutOfRange ? "ligger uden for -9999..9999"
                                                       : "er ikke et helt tal -9999..9999");
        list.values.clear();
        return list;
      }
      list.values.push_back(v.value);
      ++numbers;
      i = end;
    }
    // Between two commas, or before or after one, a number is missing.
    const bool lone = comma == std::string_view::npos && start == 0;
    if (numbers == 0 && !lone) {
      list.problem = "\"\" er ikke et helt tal -9999..9999 (et tal mangler ved et komma)";
      list.values.clear();
      return list;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  list.ok = true;
  return list;
}

void CommandLineIo::WriteOutput(MachineState&, int16_t value) {
  buffer_ += FormatOutputValue(value);
  buffer_ += '\n';
  if (buffer_.size() >= kOutputBuffer) Flush();
}

void CommandLineIo::DivisionByZero(MachineState&) {
  buffer_ += "DIVISION MED 0\n";
}

void CommandLineIo::Flush() {
  if (buffer_.empty()) return;
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) failed_ = true;
  buffer_.clear();
}

bool CommandLineIo::Finish() {
  Flush();
  if (std::fflush(out_) != 0 || std::ferror(out_)) failed_ = true;
  return !failed_;
}

bool CommandLineIo::ReadInputLine(MachineState& state, int cell) {
  // Whoever answers sees the output so far.
  Flush();
  if (std::fflush(out_) != 0) failed_ = true;
  std::string line;
  int c;
  while ((c = std::getc(in_)) != EOF && c != '\n') {
    if (line.size() <= kLongestInputLine) line += static_cast<char>(c);
  }
  if (c == EOF && line.empty()) {
    last_.result = InputResult::RanOut;
    return false;
  }
  const std::string_view entry = Trimmed(line);
  const ProgramInput in = ProgramInputValue(entry);
  if (!in.ok || line.size() > kLongestInputLine) {
    last_.result = InputResult::NotANumber;
    last_.text = line.size() > kLongestInputLine ? line.substr(0, 20) + "..." : std::string(entry);
    return false;
  }
  state.memory[cell] = in.value;
  return true;
}

TraceFile OpenTrace(std::string_view argument) {
  TraceFile trace;
  if (argument == "-") {
    trace.stream = stderr;
    trace.ok = true;
    return trace;
  }
  const std::string path(argument);
  const FileIdentity existing = SystemFileIdentity(path);
  // A name for the file standard output or error already writes (/dev/stdout, or the file they
  // were sent to) is written through that stream: replacing the file would lose what it gets.
  if (SameFile(existing, SystemFileIdentity("/dev/stdout"))) {
    trace.stream = stdout;
    trace.ok = true;
    return trace;
  }
  if (SameFile(existing, SystemFileIdentity("/dev/stderr"))) {
    trace.stream = stderr;
    trace.ok = true;
    return trace;
  }
  if (existing.exists && !existing.regular) {
    // A device or a pipe has no old bytes to keep.
    trace.stream = std::fopen(path.c_str(), "w");
    trace.ownStream = trace.stream != nullptr;
    trace.safe = false;
  } else {
    trace.safe = CreateSystemTextForWriting(path, trace.file) == IoResult::Ok;
    // A run may be long: one ended by a signal leaves no half trace behind.
    if (trace.safe) RemoveTemporaryOnSignal(trace.file);
  }
  trace.ok = trace.safe || trace.stream != nullptr;
  return trace;
}

void WriteTrace(TraceFile& trace, std::string_view bytes) {
  if (trace.safe) {
    WriteFileBytes(trace.file, bytes);
  } else {
    std::fwrite(bytes.data(), 1, bytes.size(), trace.stream);
  }
}

bool CloseTrace(TraceFile& trace) {
  if (trace.safe) {
    const IoResult committed = CommitTextFile(trace.file);
    ForgetTemporaryOnSignal();
    return committed == IoResult::Ok;
  }
  bool written = std::fflush(trace.stream) == 0 && !std::ferror(trace.stream);
  if (trace.ownStream && std::fclose(trace.stream) != 0) written = false;
  trace.stream = nullptr;
  return written;
}

std::string TraceLine(uint64_t step, int p, int16_t word, int32_t a, int written) {
  const DecodedInstruction ins = DecodeInstruction(word);
  const int opcode =
      ins.opcode >= 0 && ins.opcode < kOpcodeCount ? ins.opcode : static_cast<int>(Opcode::Tom);
  char line[96];
  std::snprintf(line, sizeof line, "%llu %02d %s %s %02d %s", static_cast<unsigned long long>(step),
                p, FormatCellValue(word).c_str(), MnemonicTable[opcode], ins.address,
                FormatCellValue(static_cast<int16_t>(a)).c_str());
  std::string text = line;
  if (written == kWroteStandardOut) {
    text += " -";
  } else if (written >= 0) {
    char cell[16];
    std::snprintf(cell, sizeof cell, " %02d", written);
    text += cell;
  }
  return text;
}

namespace {

// The Io of a traced run: the run's own Io, and which cell or output each step wrote.
struct TracingIo {
  CommandLineIo& io;
  int written = kWroteNothing;
  bool ReadInput(MachineState& state, int cell) { return io.ReadInput(state, cell); }
  void WriteOutput(MachineState& state, int16_t value) {
    written = kWroteStandardOut;
    io.WriteOutput(state, value);
  }
  void DivisionByZero(MachineState& state) {
    written = kWroteStandardOut;
    io.DivisionByZero(state);
  }
  void CellChanged(MachineState&, int cell) { written = cell; }
};

}  // namespace

RunResult RunTraced(MachineState& state, CommandLineIo& io, uint64_t maxSteps, TraceFile& trace) {
  TracingIo tracing{io};
  RunResult result;
  while (result.steps < maxSteps) {
    const int p = state.P;
    const int16_t word = state.memory[p];
    tracing.written = kWroteNothing;
    const RunResult one = RunMachine(state, tracing, 1);
    ++result.steps;
    const std::string line = TraceLine(result.steps, p, word, state.A, tracing.written) + "\n";
    WriteTrace(trace, line);
    if (one.end != RunEnd::StepLimit) {
      result.end = one.end;
      return result;
    }
  }
  result.end = RunEnd::StepLimit;
  return result;
}

}  // namespace kviro::cli
