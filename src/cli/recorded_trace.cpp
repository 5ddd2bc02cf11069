#include "cli/recorded_trace.h"

#include <cstdio>
#include <cstdlib>

#include "cli/run_io.h"
#include "core/texts.h"

namespace kviro::cli {

namespace {

// A stream that gathers what is written to it in memory.
struct MemoryStream {
  char* bytes = nullptr;
  size_t size = 0;
  std::FILE* file = open_memstream(&bytes, &size);

  ~MemoryStream() {
    if (file != nullptr) std::fclose(file);
    std::free(bytes);
  }
};

// The last note of a run that did not end by itself, or that went on beyond its trace.
std::string NoteOfCutRun(const RecordedRun& run) {
  const std::string steps = std::to_string(run.steps);
  if (run.steps > kMostRecordedSteps) {
    return Fill(Tr("sporet viser de første %1 af %2 skridt"),
                {std::to_string(kMostRecordedSteps), steps});
  }
  if (run.end == RecordedEnd::InputAborted) {
    return Fill(TrN("IND afbrudt med ESC efter %1 skridt", run.steps), {steps});
  }
  if (run.end == RecordedEnd::Running) {
    return Fill(TrN("programmet kører stadig efter %1 skridt", run.steps), {steps});
  }
  return Fill(TrN("stoppet med ESC efter %1 skridt", run.steps), {steps});
}

}  // namespace

std::string RecordedRunTrace(const RecordedRun& run, const TraceLabels& labels) {
  if (!run.recorded) return "";
  MemoryStream traceBytes;
  MemoryStream outputBytes;  // what UD writes: not part of the trace
  if (traceBytes.file == nullptr || outputBytes.file == nullptr) return "";
  TraceFile trace;
  trace.stream = traceBytes.file;
  trace.ok = true;
  CommandLineIo io(outputBytes.file);
  io.UseInputList(run.inputs);
  MachineState state = run.start;
  const bool endedItself =
      (run.end == RecordedEnd::Stopped || run.end == RecordedEnd::DivisionByZero) &&
      run.steps <= kMostRecordedSteps;
  if (endedItself) {
    // The replay ends where the run did, as `kviro run` ends it.
    const WatchedRun watched = RunTraced(state, io, kDefaultMaxSteps, 0, trace, labels);
    WriteTraceNote(trace, io, EndingOf(watched, io, kDefaultMaxSteps, false).note);
  } else {
    const uint64_t steps = run.steps < kMostRecordedSteps ? run.steps : kMostRecordedSteps;
    RunTraced(state, io, steps, 0, trace, labels);
    WriteTraceNote(trace, io, NoteOfCutRun(run));
  }
  CloseTrace(trace);
  io.Finish();
  std::fflush(traceBytes.file);
  return std::string(traceBytes.bytes != nullptr ? traceBytes.bytes : "", traceBytes.size);
}

}  // namespace kviro::cli
