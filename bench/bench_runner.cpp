// Speed of `kviro run`: the command line's step loop over the counting program, to be read
// beside BM_BareExecuteStep of the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "cli/program_load.h"
#include "cli/run_io.h"
#include "core/run_loop.h"

namespace kviro {
namespace {

// The counting program shipped beside this file, read as `kviro run` reads it.
const MachineState& CountProgramForRunner() {
  static const MachineState program = [] {
    const cli::LoadedProgram loaded =
        cli::LoadProgramArgument(std::string(KVIRO_SOURCE_DIR) + "/bench/count.kvr");
    if (!loaded.ok) {
      std::fprintf(stderr, "%s\n", loaded.problem.c_str());
      std::abort();
    }
    return loaded.state;
  }();
  return program;
}

// The loop of `kviro run` with its own input and output record, over the whole program.
void BM_CommandLineRun(benchmark::State& state) {
  std::FILE* sink = std::fopen("/dev/null", "w");
  uint64_t steps = 0;
  for (auto _ : state) {
    MachineState machine = CountProgramForRunner();
    cli::CommandLineIo io(sink);
    io.UseInputList({});
    const RunResult result = RunMachine(machine, io, UINT64_MAX);
    if (result.end != RunEnd::Stopped) state.SkipWithError("the run did not end at STOP");
    steps += result.steps;
    benchmark::DoNotOptimize(machine);
  }
  std::fclose(sink);
  state.counters["instr/s"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CommandLineRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kviro
