#include "cli/run_trace.h"

#include <algorithm>

#include "cli/output_file.h"
#include "core/texts.h"
#include "core/value_formats.h"

namespace kviro::cli {

namespace {

constexpr size_t kTraceBuffer = 1 << 16;   // trace bytes gathered before a write to a stream
constexpr size_t kLongestTraceLabel = 16;  // a longer label is cut to this many characters
constexpr size_t kStepHeaderWidth = 6;     // "skridt"
constexpr size_t kAddressWidth = 3;        // "adr", as wide as "07 "
constexpr size_t kWordWidth = 5;           // "ord", as wide as " 0850"
constexpr size_t kLabelHeaderWidth = 6;    // "etiket", the label column at its narrowest
constexpr size_t kInstructionWidth = 11;   // "instruktion", wider than "HENT 10"
constexpr size_t kBeforeOperandLabel = 8;  // "HENT 10 ", the instruction before its label

// The number of characters of a UTF-8 text.
size_t CharCount(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A text with blanks added after it up to a width in characters.
std::string PadRight(std::string text, size_t width) {
  const size_t count = CharCount(text);
  if (count < width) text.append(width - count, ' ');
  return text;
}

// A text with blanks put before it up to a width in characters.
std::string PadLeft(const std::string& text, size_t width) {
  const size_t count = CharCount(text);
  return count < width ? std::string(width - count, ' ') + text : text;
}

// A label as the trace shows it: at most kLongestTraceLabel characters.
std::string CutLabel(std::string_view label) {
  size_t chars = 0;
  for (size_t i = 0; i < label.size(); ++i) {
    if ((static_cast<unsigned char>(label[i]) & 0xC0) != 0x80 && chars++ == kLongestTraceLabel) {
      return std::string(label.substr(0, i));
    }
  }
  return std::string(label);
}

// A cell's address as two digits.
std::string TwoDigits(int cell) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", cell);
  return text;
}

// The widths of the trace's columns.
struct TraceLayout {
  size_t stepWidth = kStepHeaderWidth;
  size_t labelWidth = 0;  // 0: no label columns
  size_t instructionWidth = kInstructionWidth;
};

// The layout for a run of at most maxSteps steps.
TraceLayout LayoutFor(uint64_t maxSteps, const TraceLabels& labels) {
  TraceLayout layout;
  layout.stepWidth = std::max(kStepHeaderWidth, std::to_string(maxSteps).size());
  if (labels.any) {
    layout.labelWidth = kLabelHeaderWidth;
    for (const std::string& label : labels.label) {
      layout.labelWidth =
          std::max(layout.labelWidth, std::min(kLongestTraceLabel, CharCount(label)));
    }
    layout.instructionWidth = std::max(kInstructionWidth, kBeforeOperandLabel + layout.labelWidth);
  }
  return layout;
}

// Joins the columns of a line and drops the blanks at its end.
std::string Columns(std::initializer_list<std::string> columns) {
  std::string line;
  for (const std::string& c : columns) {
    if (!line.empty()) line += "  ";
    line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

// The header line: the names of the columns, each in its column's width in every language.
std::string HeaderLine(const TraceLayout& layout) {
  const std::string step = PadLeft(Tr("skridt"), layout.stepWidth);
  const std::string address = PadRight(Tr("adr"), kAddressWidth);
  const std::string word = PadLeft(Tr("ord"), kWordWidth);
  const std::string instruction = PadRight(Tr("instruktion"), layout.instructionWidth);
  if (layout.labelWidth == 0) {
    return Columns({step, address, word, instruction, "    A", " P", "  IND", "   UD"});
  }
  return Columns({step, address, PadRight(Tr("etiket"), layout.labelWidth), word, instruction,
                  "    A", " P", "  IND", "   UD"});
}

// What one step did besides changing A and P.
struct StepEffects {
  bool read = false;  // IND stored a number
  int16_t readValue = 0;
  bool wrote = false;  // UD wrote a number
  int16_t wroteValue = 0;
};

// The line of one step.
std::string StepLine(const TraceLayout& layout, const TraceLabels& labels, uint64_t step, int cell,
                     int16_t word, const MachineState& after, const StepEffects& effects) {
  const DecodedInstruction ins = DecodeInstruction(word);
  const int opcode = IsInstructionWord(word) ? ins.opcode : static_cast<int>(Opcode::Tom);
  std::string instruction = PadRight(MnemonicName(opcode), 4) + " " + TwoDigits(ins.address);
  if (layout.labelWidth > 0 && IsInstructionWord(word) && opcode > static_cast<int>(Opcode::Stop)) {
    instruction += " " + CutLabel(labels.label[ins.address]);
  }
  const std::string read = effects.read ? FormatCellValue(effects.readValue) : "";
  const std::string wrote = effects.wrote ? FormatCellValue(effects.wroteValue) : "";
  const std::string a = FormatCellValue(static_cast<int16_t>(after.A));
  const std::string stepText = PadLeft(std::to_string(step), layout.stepWidth);
  if (layout.labelWidth == 0) {
    return Columns({stepText, TwoDigits(cell) + " ", FormatCellValue(word),
                    PadRight(instruction, layout.instructionWidth), a, TwoDigits(after.P),
                    PadRight(read, 5), wrote});
  }
  return Columns({stepText, TwoDigits(cell) + " ",
                  PadRight(CutLabel(labels.label[cell]), layout.labelWidth), FormatCellValue(word),
                  PadRight(instruction, layout.instructionWidth), a, TwoDigits(after.P),
                  PadRight(read, 5), wrote});
}

// A note line: "*" in the step column, then the text.
std::string NoteLine(size_t stepWidth, std::string_view text) {
  return PadLeft("*", stepWidth) + "  " + std::string(text) + "\n";
}

// Writes the trace's stream buffer out.
void FlushTraceStream(TraceFile& trace) {
  if (trace.stream == nullptr || trace.buffer.empty()) return;
  std::fwrite(trace.buffer.data(), 1, trace.buffer.size(), trace.stream);
  trace.buffer.clear();
}

// Writes bytes to the trace, wherever it goes (an error shows when it is closed).
void Emit(TraceFile& trace, CommandLineIo& io, std::string_view bytes) {
  if (trace.withOutput) {
    io.WriteText(bytes);
  } else if (trace.safe) {
    WriteFileBytes(trace.file, bytes);
  } else {
    trace.buffer += bytes;
    if (trace.buffer.size() >= kTraceBuffer) FlushTraceStream(trace);
  }
}

// The hooks of a traced step: what IND read, what UD is to write (written after the step's
// line, so that a trace going with the output stays in step order), and whether P jumped.
struct TraceHooks {
  CommandLineIo& io;
  TraceFile& trace;
  StepEffects effects;
  bool division = false;
  int counterChanges = 0;  // 1 for the step to the next cell, 2 when a jump was taken

  void ProgramCounterChanged(MachineState&) { ++counterChanges; }
  void AccumulatorChanged(MachineState&) {}
  void CellChanged(MachineState&, int) {}
  bool ReadInput(MachineState& state, int cell) {
    // Whoever answers sees the trace so far.
    if (io.ReadsStream() && !trace.withOutput) {
      FlushTraceStream(trace);
      if (trace.stream != nullptr) std::fflush(trace.stream);
    }
    const bool stored = io.ReadInput(state, cell);
    effects.read = stored;
    effects.readValue = state.memory[cell];
    return stored;
  }
  void WriteOutput(MachineState&, int16_t value) {
    effects.wrote = true;
    effects.wroteValue = value;
  }
  void DivisionByZero(MachineState&) { division = true; }
};

}  // namespace

TraceLabels LabelsOf(const Assembly& assembly) {
  TraceLabels labels;
  for (const SourceLabel& l : assembly.labels) {
    if (l.address < 0 || l.address >= kMemoryCells || !labels.label[l.address].empty()) continue;
    labels.label[l.address] = l.name;
    labels.any = true;
  }
  for (int cell = 0; cell < kMemoryCells; ++cell) {
    if (assembly.use[cell] == CellUse::Data) labels.dataLine[cell] = assembly.placedLine[cell];
  }
  return labels;
}

TraceFile OpenTrace(std::string_view argument) {
  TraceFile trace;
  if (argument == "-") {
    // Standard error that is the file of standard output (a terminal, 2>&1) gets the trace in
    // step with the output.
    trace.withOutput =
        SameFile(SystemFileIdentity("/dev/stderr"), SystemFileIdentity("/dev/stdout"));
    if (!trace.withOutput) trace.stream = stderr;
    trace.ok = true;
    return trace;
  }
  const std::string path(argument);
  const OutputTarget target = OutputTargetOf(path);
  trace.existed = target.existed;
  switch (target.way) {
    case OutputWay::WithOutput:
      trace.withOutput = true;
      break;
    case OutputWay::StandardError:
      trace.stream = stderr;
      break;
    case OutputWay::Stream:
      trace.stream = std::fopen(path.c_str(), "w");
      trace.ownStream = trace.stream != nullptr;
      break;
    case OutputWay::Safe:
      // A run may be long: one ended by a signal leaves no half trace behind.
      trace.safe = CreateSafeOutput(path, trace.file) == IoResult::Ok;
      break;
  }
  trace.ok = trace.withOutput || trace.safe || trace.stream != nullptr;
  return trace;
}

void WriteTraceNote(TraceFile& trace, CommandLineIo& io, std::string_view text) {
  Emit(trace, io, NoteLine(trace.stepWidth, text));
}

bool CloseTrace(TraceFile& trace) {
  if (trace.withOutput) return true;
  if (trace.safe) {
    return CommitSafeOutput(trace.file) == IoResult::Ok;
  }
  FlushTraceStream(trace);
  bool written = std::fflush(trace.stream) == 0 && !std::ferror(trace.stream);
  if (trace.ownStream && std::fclose(trace.stream) != 0) written = false;
  trace.stream = nullptr;
  return written;
}

WatchedRun RunTraced(MachineState& state, CommandLineIo& io, uint64_t maxSteps, uint64_t budget,
                     TraceFile& trace, const TraceLabels& labels) {
  const TraceLayout layout = LayoutFor(maxSteps, labels);
  trace.stepWidth = layout.stepWidth;
  Emit(trace, io, HeaderLine(layout));
  WriteTraceNote(
      trace, io,
      Fill(Tr("start med A = %1 og P = %2"), {std::to_string(state.A), TwoDigits(state.P)}));
  TraceHooks hooks{io, trace, {}};
  BrentWatch watch(state);
  WatchedRun watched;
  RunResult& result = watched.run;
  bool loopFound = false;
  while (result.steps < maxSteps) {
    const int cell = state.P;
    const int16_t word = state.memory[cell];
    hooks.effects = {};
    hooks.division = false;
    hooks.counterChanges = 0;
    ++result.steps;
    const StepOutcome outcome = ExecuteStep(state, hooks);
    std::string lines = StepLine(layout, labels, result.steps, cell, word, state, hooks.effects);
    if (labels.dataLine[cell] != 0) {
      lines +=
          NoteLine(layout.stepWidth,
                   Fill(Tr("celle %1 er data (linje %2 i kilden), men udføres som instruktion"),
                        {TwoDigits(cell), std::to_string(labels.dataLine[cell])}));
    }
    if (cell == kMemoryCells - 1 && hooks.counterChanges == 1 && outcome == StepOutcome::Continue) {
      lines += NoteLine(layout.stepWidth, Tr("P løber forbi 99 og går videre i celle 00"));
    }
    Emit(trace, io, lines);
    if (hooks.effects.wrote) io.WriteOutput(state, hooks.effects.wroteValue);
    if (hooks.division) io.DivisionByZero(state);
    if (outcome != StepOutcome::Continue) {
      result.end = EndOf(outcome);
      return watched;
    }
    if (loopFound) continue;
    if (hooks.effects.wrote || hooks.effects.read) {
      watch.Restart(state);
    } else if (watch.Repeats(state)) {
      loopFound = true;
      watched.loop = {LoopCheck::Loop, watch.Period()};
    }
  }
  result.end = RunEnd::StepLimit;
  if (!loopFound) watched.loop = FindLoop(state, budget);
  return watched;
}

}  // namespace kviro::cli
