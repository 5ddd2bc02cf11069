// The trace of `kviro run`: a header line, then a line per instruction (the step, the address,
// the word and its instruction, A and P after it, the number IND read and the number UD wrote)
// and notes marked "*" (the start, P running past 99, a data cell executed, how the run ended).
// Written the safe way to a file, as it goes to a stream, or in step with the program's output
// when it names the file standard output writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/run_io.h"
#include "core/assembler.h"
#include "core/machine_state.h"
#include "core/run_loop.h"
#include "platform/file_system.h"

namespace kviro::cli {

constexpr uint64_t kDefaultMaxSteps = 10'000'000;  // `kviro run`'s step limit without --max-steps

// What the trace shows of a source: labels beside the addresses, and the cells it placed as data.
struct TraceLabels {
  std::string label[kMemoryCells];  // the first label defined for each cell, "" for none
  int dataLine[kMemoryCells] = {};  // the source line that placed the cell as data, 0 for none
  bool any = false;                 // some cell has a label
};

// The labels and data cells of an assembled source.
TraceLabels LabelsOf(const Assembly& assembly);

// Where the trace goes: a plain file written the safe way (the old file is replaced only when
// the whole trace is written), a stream (standard error, a device, a pipe) written as it goes,
// or standard output together with the program's output.
struct TraceFile {
  TextFile file;
  bool safe = false;            // written through `file`
  std::FILE* stream = nullptr;  // else written here
  bool ownStream = false;
  bool withOutput = false;  // the file standard output writes: lines go with the output, in order
  bool existed = false;     // a file of that name was there before
  std::string buffer;       // bytes for the stream not yet written
  int stepWidth = 0;        // the width of the step column, once the header is written
  bool ok = false;          // opened
};

// Opens the trace ("-" is standard error).
TraceFile OpenTrace(std::string_view argument);

// Writes a note line ("*" in the step column) to the trace.
void WriteTraceNote(TraceFile& trace, CommandLineIo& io, std::string_view text);

// Closes the trace; true when every line was written (a safe trace replaced the old file;
// otherwise that file keeps its bytes). A trace that goes with the output is finished with it.
bool CloseTrace(TraceFile& trace);

// How a run ended: its exit status, the message for standard error ("" for none) and the
// trace's last note.
struct RunEnding {
  int status = 0;
  std::string message;
  std::string note;
};

// The ending of a run, by the words `kviro test` uses for a loop and for input that ran out;
// `programOnInput`: standard input held the program, so IND had only --input.
RunEnding EndingOf(const WatchedRun& watched, const CommandLineIo& io, uint64_t maxSteps,
                   bool programOnInput);

// Runs as RunWatchingForLoops does, every step up to the limit (a loop found on the way is
// noted, not ended), and writes the header, a line per step and the notes of the steps.
WatchedRun RunTraced(MachineState& state, CommandLineIo& io, uint64_t maxSteps, uint64_t budget,
                     TraceFile& trace, const TraceLabels& labels);

}  // namespace kviro::cli
