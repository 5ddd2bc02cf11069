// Whether memory and registers still are what was last loaded, saved or started: the page asks
// before it is left while they are not.
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "core/program_file.h"
#include "harness.h"
#include "workbench/files/kept_program.h"
#include "workbench/shell/app.h"

namespace kviro::test {
namespace {

// Plays key scripts through the whole program and then asks MachineDiffersFromKept whether memory
// and registers still match the last kept state. One test tables the edits, saves, loads and
// resets that set or leave that state; the other begins from a program handed over before the run.
class KeptProgram : public ScratchDirectoryTest {};

TEST_F(KeptProgram, DiffersOnlyAfterAChangeSinceTheLastLoadSaveOrStart) {
  struct Case {
    const char* what;
    KeyScript keys;  // from the main menu
    bool differs;
  };
  // A refused Save or Load must not move the kept state, so the edit before it still counts. A
  // reset after a load counts as a change too, since it keeps nothing.
  const std::vector<Case> cases = {
      {"nothing done", KeyScript(), false},
      {"a cell edited", KeyScript().Type("e850").Enter().Esc(), true},
      {"edited, then saved", KeyScript().Type("e850").Enter().Esc().Type("fsmine").Enter().Esc(),
       false},
      {"saved, then edited again",
       KeyScript().Type("e850").Enter().Esc().Type("fsmine").Enter().Esc().Type("e1").Enter().Esc(),
       true},
      {"edited, then a Save refused",
       KeyScript().Type("e850").Enter().Esc().Type("fsnew/").Enter().Esc().Esc().Esc(), true},
      {"edited, then loaded", KeyScript().Type("e850").Enter().Esc().Type("flprog").Enter(), false},
      {"loaded, then memory reset", KeyScript().Type("flprog").Enter().Type("nlj"), true},
      {"loaded, then the registers reset", KeyScript().Type("flprog").Enter().Type("nr"), true},
      {"edited, then a Load of an unusable file",
       KeyScript().Type("e850").Enter().Esc().Type("flbad").Enter().Esc().Esc().Esc(), true},
      {"edited back to what was loaded",
       KeyScript().Type("flprog").Enter().Type("e1").Enter().Esc().Type("e850").Enter().Esc(),
       false},
  };
  // The first cell holds 850 so that the last case, which types 1 over it and then 850 again, ends
  // equal to the loaded program: values are compared, not whether an edit took place.
  MakeFile("PROG.KVR", ProgramText(-42, 17, {850, 950, 100}));
  MakeFile("BAD.KVR", "not a program\r\n");
  for (const Case& c : cases) {
    KeyScript script = c.keys;
    RunScript(script);
    EXPECT_EQ(MachineDiffersFromKept(), c.differs) << c.what << "\n" << DumpScreen();
  }
}

// No key loads or saves here, so the starting program itself has to be what the machine is
// compared with.
TEST_F(KeptProgram, AStartingProgramIsKept) {
  MachineState state;
  state.A = 5;
  state.memory[0] = 850;
  SetStartingProgram(state, "PROG", "PROG.KVR");
  RunScript(KeyScript());
  EXPECT_FALSE(MachineDiffersFromKept());
  // Set again so that the second run starts from the same program; its script then puts 9 where
  // 850 was.
  SetStartingProgram(state, "PROG", "PROG.KVR");
  RunScript(KeyScript().Type("e9").Enter().Esc());
  EXPECT_TRUE(MachineDiffersFromKept());
}

}  // namespace
}  // namespace kviro::test
