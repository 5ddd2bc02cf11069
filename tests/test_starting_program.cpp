// The workbench started with a program (`kviro PROGRAM`) is what a successful Load leaves, and a
// program run under Run gives the same outputs and final state as the command line's runner.
#include <string>
#include <vector>

#include "core/assembler.h"
#include "core/entered_number.h"
#include "core/machine_state.h"
#include "core/program_file.h"
#include "core/run_loop.h"
#include "core/value_formats.h"
#include "harness.h"
#include "workbench/files/current_file.h"
#include "workbench/machine/program_io.h"
#include "workbench/shell/app.h"

namespace kviro::test {
namespace {

// Holds a check back until the program waits for a key, not at a running program's polls.
KeyScript& AtNextWait(KeyScript& script, std::function<void()> check) {
  return script.AfterPolls(1 << 30).Then(std::move(check));
}

class StartingProgram : public ScratchDirectoryTest {};

TEST_F(StartingProgram, StartsAsASuccessfulLoadLeavesTheWorkbench) {
  const std::string text = ProgramText(-42, 17, {850, 950, 100, -7, 9999});
  MakeFile("PROG.KVR", text);
  // The screen and state after Load of the file.
  KeyScript load;
  load.Type("FL").Type("prog").Enter();
  ScreenSnapshot loaded;
  MachineState loadedState;
  std::string loadedName;
  AtNextWait(load, [&] {
    loaded = Snapshot();
    loadedState = Machine;
    loadedName = CurrentFileName;
  });
  RunScript(load);

  MachineState state;
  ASSERT_EQ(
      ReadProgramBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), state).result,
      ProgramFileResult::Ok);
  SetStartingProgram(state, "PROG");
  KeyScript start;
  ScreenSnapshot started;
  AtNextWait(start, [&] { started = Snapshot(); });
  RunScript(start);
  EXPECT_EQ(CurrentFileName, loadedName);
  EXPECT_EQ(Machine.A, loadedState.A);
  EXPECT_EQ(Machine.P, loadedState.P);
  EXPECT_TRUE(std::equal(Machine.memory, Machine.memory + kMemoryCells, loadedState.memory));
  // Everything below the menu bar is the same (the menu bar shows the item last chosen).
  for (int row = 3; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      EXPECT_EQ(started.cells[row][col].ch, loaded.cells[row][col].ch) << row + 1 << "," << col + 1;
    }
  }
  // The next start-up begins empty again.
  RunScript(KeyScript());
  EXPECT_EQ(Machine.A, 0);
  EXPECT_EQ(CurrentFileName, "");
}

// Io that gathers what the runner's program writes.
struct GatheringIo {
  std::vector<int16_t> inputs;
  size_t next = 0;
  std::vector<std::string> lines;
  bool ReadInput(MachineState& state, int cell) {
    if (next >= inputs.size()) return false;
    state.memory[cell] = inputs[next++];
    return true;
  }
  void WriteOutput(MachineState&, int16_t value) { lines.push_back(FormatOutputValue(value)); }
  void DivisionByZero(MachineState&) { lines.push_back("DIVISION MED 0"); }
  void CellChanged(MachineState&, int) {}
};

TEST(RunAndRunner, SameOutputsAndFinalState) {
  struct Case {
    const char* source;
    std::vector<std::string> inputs;
  };
  const std::vector<Case> cases = {
      {"IND 10\nIND 11\nHENT 10\nADD 11\nGEM 12\nUD 12\nSTOP\n", {"3", "4"}},
      {"IND 10\nIND 11\nHENT 10\nMULT 11\nGEM 12\nUD 12\nSTOP\n", {"9999", "9999"}},
      {"IND 10\nIND 11\nHENT 10\nDIV 11\nGEM 12\nUD 12\nSTOP\n", {"-7", "2"}},
      {"IND 10\nIND 11\nHENT 10\nDIV 11\nGEM 12\nUD 12\nSTOP\n", {"7", "0"}},
      {"IND 10\nHENT 10\nUD 10\nSUB one\nGEM 10\nHNEG end\nHOP 1\nend: STOP\n@ 20\none: 1\n",
       {"2"}},
      {"IND 50\nUD 50\nSTOP\n", {"99999"}},
      {"IND 50\nUD 50\nSTOP\n", {"+7"}},
      {"P=5\nA=12\nSTOP\n@ 5\nGEM 30\nUD 30\nHENT k\nHNUL 99\nSTOP\nk: 0\n@ 99\nUD 30\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const Assembly a = Assemble(c.source);
    ASSERT_TRUE(a.errors.empty()) << a.errors[0].message;
    GatheringIo io;
    for (const std::string& in : c.inputs) io.inputs.push_back(ProgramInputValue(in).value);
    MachineState runner = a.state;
    const RunResult result = RunMachine(runner, io, 100000);
    ASSERT_NE(result.end, RunEnd::StepLimit);

    SetStartingProgram(a.state, "T");
    KeyScript script;
    script.Type("r");
    for (const std::string& in : c.inputs) script.AfterPolls(1 << 30).Type(in).Enter();
    std::vector<std::string> shown;
    MachineState workbench;
    AtNextWait(script, [&] {
      workbench = Machine;
      for (int i = 1; i < ProgramOutput.next; ++i) {
        std::string line = ProgramOutput.lines[i];
        if (line.rfind(">>", 0) == 0) continue;
        line.erase(line.find_last_not_of(' ') + 1);
        shown.push_back(line);
      }
    });
    RunScript(script);
    EXPECT_EQ(shown, io.lines);
    EXPECT_EQ(workbench.A, runner.A);
    EXPECT_EQ(workbench.P, runner.P);
    EXPECT_TRUE(std::equal(runner.memory, runner.memory + kMemoryCells, workbench.memory));
  }
}

}  // namespace
}  // namespace kviro::test
