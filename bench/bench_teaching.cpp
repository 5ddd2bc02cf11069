// The teaching tools' costs: a step noted for undoing and undone again, and the trace of a
// recorded run of as many steps as a trace shows.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "cli/recorded_trace.h"
#include "core/machine_state.h"
#include "core/output_log.h"
#include "core/recorded_run.h"
#include "core/step_history.h"

namespace kviro {
namespace {

// ADD 10, GEM 11, UD 11, HOP 0; 10: 1: a loop that writes a cell and an output line.
MachineState CountingLoop() {
  MachineState state;
  state.memory[0] = 410;
  state.memory[1] = 311;
  state.memory[2] = 911;
  state.memory[3] = 1000;
  state.memory[10] = 1;
  return state;
}

// A UD that writes its line into the log, as the output panel does.
struct LogHooks : NoHooks {
  OutputLog& log;
  explicit LogHooks(OutputLog& l) : log(l) {}
  void WriteOutput(MachineState&, int16_t value) {
    AppendOutputLine(log, PadOutputLine(std::to_string(value)));
  }
};

// One Steprun step with step history: the copies before it, the step, its note; then as many
// undone.
void BM_StepHistoryRecordAndUndo(benchmark::State& st) {
  const int steps = static_cast<int>(st.range(0));
  for (auto _ : st) {
    MachineState machine = CountingLoop();
    OutputLog log;
    LogHooks hooks(log);
    StepHistory history;
    for (int i = 0; i < steps; ++i) {
      const MachineState before = machine;
      const OutputLog logBefore = log;
      const StepOutcome outcome = ExecuteStep(machine, hooks);
      history.Record(before, logBefore, machine, log, outcome);
    }
    while (history.Undo(machine, log).undone) {
    }
    benchmark::DoNotOptimize(machine);
  }
  st.counters["steps/s"] = benchmark::Counter(static_cast<double>(st.iterations()) * steps * 2,
                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StepHistoryRecordAndUndo)->Arg(10'000);

// The trace of a recorded run stopped after kMostRecordedSteps steps.
void BM_RecordedRunTrace(benchmark::State& st) {
  RecordedRun run;
  run.start = CountingLoop();
  run.steps = kMostRecordedSteps;
  run.end = RecordedEnd::ByUser;
  run.recorded = true;
  size_t bytes = 0;
  for (auto _ : st) {
    const std::string trace = cli::RecordedRunTrace(run, {});
    bytes = trace.size();
    benchmark::DoNotOptimize(trace.data());
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RecordedRunTrace)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kviro
