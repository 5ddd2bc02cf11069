// Speed of the machine: the plain reference interpreter, the bare instruction step, one panel
// value written to the virtual console, and a whole Run with all panels live, headless.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "core/program_file.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "reference_interpreter.h"
#include "workbench/host/host_services.h"
#include "workbench/machine/program_io.h"
#include "workbench/machine/run_engine.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/app.h"
#include "workbench/shell/menu_loop.h"

namespace kviro {
namespace {

// A keyboard with no key waiting, which answers ESC when the program waits for one: a run ends
// at the end message of its STOP.
struct SilentTerminal : TerminalDevice {
  uint8_t ReadKeyByte() override { return kKeyEsc; }
  bool KeyWaiting() override { return false; }
  uint32_t TakeQuietPolls(uint32_t most) override { return most; }
};

SilentTerminal Silent;

// The counting program shipped beside this file, loaded once.
const MachineState& CountProgram() {
  static MachineState program = [] {
    MachineState state;
    const std::string path = std::string(KVIRO_SOURCE_DIR) + "/bench/count.kvr";
    static TextFile file;
    if (OpenTextForReading(path, file) != IoResult::Ok ||
        ReadProgramFile(file, state).result != ProgramFileResult::Ok) {
      std::fprintf(stderr, "cannot load %s\n", path.c_str());
      std::abort();
    }
    return state;
  }();
  return program;
}

// Sets up the console and the workbench as at the end of start-up, without the title page.
void SetUpWorkbench() {
  Terminal = &Silent;
  ConsoleReset();
  SetupPalette(0);
  InitialiseState();
  SetAndRememberColours(7, 0);
  DrawWorkbench();
}

// The number of instructions the counting program executes up to and including its STOP.
uint64_t CountProgramLength() {
  static const uint64_t length = [] {
    MachineState state = CountProgram();
    return bench::RunReferenceInterpreter(state).executed;
  }();
  return length;
}

// (0) The reference: a plain switch interpreter over the whole counting program.
void BM_ReferenceInterpreter(benchmark::State& state) {
  uint64_t executed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MachineState machine = CountProgram();
    state.ResumeTiming();
    const bench::ReferenceRun run = bench::RunReferenceInterpreter(machine);
    benchmark::DoNotOptimize(run);
    benchmark::DoNotOptimize(machine);
    executed += run.executed;
  }
  state.counters["instr/s"] =
      benchmark::Counter(static_cast<double>(executed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceInterpreter)->Unit(benchmark::kMillisecond)->Iterations(3);

// (1) ExecuteStep in a plain loop over the whole counting program, with hooks that do nothing.
void BM_BareExecuteStep(benchmark::State& state) {
  uint64_t executed = 0;
  NoHooks hooks;
  for (auto _ : state) {
    state.PauseTiming();
    MachineState machine = CountProgram();
    state.ResumeTiming();
    uint64_t steps = 1;
    while (ExecuteStep(machine, hooks) == StepOutcome::Continue) ++steps;
    benchmark::DoNotOptimize(machine);
    executed += steps;
  }
  if (executed != 3 * CountProgramLength())
    state.SkipWithError("the step and the reference differ");
  state.counters["instr/s"] =
      benchmark::Counter(static_cast<double>(executed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareExecuteStep)->Unit(benchmark::kMillisecond)->Iterations(3);

// (2) Writing one visible cell's value field to the virtual console.
void BM_RedrawVisibleCell(benchmark::State& state) {
  SetUpWorkbench();
  int16_t value = 0;
  for (auto _ : state) {
    Machine.memory[17] = value;
    value = static_cast<int16_t>(value == 9999 ? -9999 : value + 1);
    RedrawItem(17);
  }
  benchmark::DoNotOptimize(Console.cells[0][0]);
}
BENCHMARK(BM_RedrawVisibleCell);

// (3) Run of the counting program (about 10^8 instructions) with all panels live.
void BM_RunCountProgram(benchmark::State& state) {
  const uint64_t length = CountProgramLength();
  uint64_t executed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SetUpWorkbench();
    Machine = CountProgram();
    state.ResumeTiming();
    RunProgram(RunMode::Run);
    executed += length;
  }
  if (Machine.P != 15) state.SkipWithError("the run did not end at its STOP");
  state.counters["instr/s"] =
      benchmark::Counter(static_cast<double>(executed), benchmark::Counter::kIsRate);
  state.counters["instructions"] = static_cast<double>(length);
}
BENCHMARK(BM_RunCountProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kviro

BENCHMARK_MAIN();
