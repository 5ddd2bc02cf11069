// Step back in Steprun (the history option): Backspace undoes the last instruction, and the
// machine, the output panel and the screen come back as they were; without the option
// Backspace does nothing in Steprun.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/machine_state.h"
#include "core/output_log.h"
#include "core/run_loop.h"
#include "harness.h"
#include "program_fixture.h"
#include "workbench/machine/run_engine.h"
#include "workbench/screen/panels.h"

namespace kviro::test {
namespace {

// Turns the option on for a test and off again after it.
class StepBack : public ::testing::Test {
 protected:
  void SetUp() override { SetStepHistory(true); }
  void TearDown() override { SetStepHistory(false); }
};

// What a step back must bring back.
struct Moment {
  MachineState machine;
  OutputLog output;
  ScreenSnapshot screen;
};

Moment Now() {
  return {Machine, ProgramOutput, Snapshot()};
}

// Expects the machine, the output lines and the screen of a moment.
void ExpectMoment(const Moment& expected, const std::string& where) {
  EXPECT_TRUE(SameMachineState(expected.machine, Machine)) << where;
  for (int i = 1; i <= kOutputLines; ++i) {
    EXPECT_EQ(expected.output.lines[i], ProgramOutput.lines[i]) << where << ", output line " << i;
  }
  EXPECT_EQ(expected.output.next, ProgramOutput.next) << where;
  EXPECT_TRUE(SameScreen(expected.screen, Snapshot())) << where;
}

struct BackCase {
  const char* name;
  Program program;
  // The keys typed at each step after its SPACE: "" for a step that asks nothing, an IND's
  // answer with its Enter ("5\r"), or ESC.
  std::vector<std::string> steps;
};

// Steps forward with SPACE (and the answers), noting each moment.
void StepForward(KeyScript& script, const BackCase& c, std::shared_ptr<std::vector<Moment>> seen,
                 bool again) {
  for (size_t k = 0; k < c.steps.size(); ++k) {
    script.Space();
    if (!c.steps[k].empty()) {
      // An IND asks (again, after it was undone).
      script.Then([] { EXPECT_TRUE(RowHolds(4, "Maskinkoden IND venter på tal")); });
      script.Type(c.steps[k]);
    }
    const std::string where = std::string(c.name) + (again ? ", again after " : ", after ") +
                              std::to_string(k + 1) + " steps";
    script.Then([seen, k, again, where] {
      if (again) {
        ExpectMoment((*seen)[k + 1], where);
      } else {
        seen->push_back(Now());
      }
    });
  }
}

TEST_F(StepBack, StepsForwardAndBackGiveTheSameMoments) {
  const BackCase cases[] = {
      {"arithmetic and GEM",
       // HENT 10, ADD 11, GEM 12, MULT 12, SUB 10, DIV 11, GEM 13, GEM 0 (over itself), STOP
       {{{0, 210},
         {1, 411},
         {2, 312},
         {3, 612},
         {4, 510},
         {5, 711},
         {6, 313},
         {7, 300},
         {8, 100},
         {10, 5},
         {11, 7}},
        0,
        0},
       {"", "", "", "", "", "", "", "", ""}},
      {"a counting loop whose output scrolls",
       // HENT 30, SUB 31, GEM 30, UD 30, HNUL 6, HOP 0, STOP; 30: 8, 31: 1
       {{{0, 230}, {1, 531}, {2, 330}, {3, 930}, {4, 1106}, {5, 1000}, {6, 100}, {30, 8}, {31, 1}}},
       std::vector<std::string>(7 * 6 + 5 + 1, "")},
      {"IND on a full output panel, into its own cell, and division by zero",
       // 7 x UD 30, IND 31, UD 31, IND 09 (its own cell), DIV 32 (0)
       {{{0, 930},
         {1, 930},
         {2, 930},
         {3, 930},
         {4, 930},
         {5, 930},
         {6, 930},
         {7, 831},
         {8, 931},
         {9, 809},
         {10, 732},
         {30, 4},
         {31, 6}}},
       {"", "", "", "", "", "", "", "-45\r", "", "732\r", ""}},
      {"jumps taken and not, P past 99, words of no instruction",
       // 97: HNUL 99, 99: HENT 50 (-3), 0: HNUL 9, 1: HNEG 4, 4: HOP 7, 7: 1700, 8: TOM,
       // 9: -5, 10: STOP
       {{{97, 1199},
         {99, 250},
         {50, -3},
         {0, 1109},
         {1, 1204},
         {4, 1007},
         {7, 1700},
         {8, 0},
         {9, -5},
         {10, 100}},
        0,
        97},
       {"", "", "", "", "", "", "", "", ""}},
      {"IND answered with ESC, and with what is no number",
       // IND 20, IND 20 (ESC ends the program)
       {{{0, 820}, {1, 820}, {20, 9}}},
       {"-\r", "\x1b"}},
      {"IND of a number too large", {{{0, 820}, {1, 100}, {20, 9}}}, {"123456\r", ""}},
  };
  for (const BackCase& c : cases) {
    auto seen = std::make_shared<std::vector<Moment>>();
    KeyScript script = WithProgram(c.program);
    script.Type("s").Then([seen] {
      EXPECT_TRUE(RowReads(1, 24, kStepStart));
      seen->push_back(Now());
    });
    StepForward(script, c, seen, false);
    for (size_t k = c.steps.size(); k > 0; --k) {
      const std::string where =
          std::string(c.name) + ", back to " + std::to_string(k - 1) + " steps";
      script.Key(kKeyBackspace).Then([seen, k, where] { ExpectMoment((*seen)[k - 1], where); });
    }
    StepForward(script, c, seen, true);
    RunScript(script);
    EXPECT_EQ(seen->size(), c.steps.size() + 1) << c.name;
  }
}

TEST_F(StepBack, TenThousandStepsGoBackToTheStart) {
  // ADD 10, GEM 11, UD 11, HOP 0; 10: 1
  KeyScript script = WithProgram({{{0, 410}, {1, 311}, {2, 911}, {3, 1000}, {10, 1}}});
  auto start = std::make_shared<Moment>();
  script.Type("s").Then([start] { *start = Now(); });
  for (int i = 0; i < 10'000; ++i) script.Space();
  script.Then([] { EXPECT_EQ(Machine.A, 2500); });
  for (int i = 0; i < 10'000; ++i) script.Key(kKeyBackspace);
  script.Then([start] { ExpectMoment(*start, "after 10000 steps back"); });
  RunScript(script);
}

TEST_F(StepBack, TheStartPromptComesBackAndNothingIsLeftToUndo) {
  // HENT 10, STOP
  KeyScript script = WithProgram({{{0, 210}, {1, 100}, {10, 5}}});
  auto bells = std::make_shared<uint64_t>(0);
  script.Type("s")
      .Key(kKeyBackspace)
      .Then([bells] {
        // Before the first step Backspace does nothing.
        EXPECT_TRUE(RowReads(1, 24, kStepStart));
        EXPECT_EQ(Machine.P, 0);
        *bells = Console.bellCount;
      })
      .Space()
      .Then([] { EXPECT_TRUE(RowReads(1, 24, kStepNext)); })
      .Key(kKeyBackspace)
      .Then([bells] {
        EXPECT_TRUE(RowReads(1, 24, kStepStart));
        EXPECT_EQ(Machine.A, 0);
        EXPECT_EQ(Console.bellCount, *bells);
      })
      .Key(kKeyBackspace)
      .Then([bells] {
        // Nothing left to undo: a bell, and nothing changes.
        EXPECT_EQ(Console.bellCount, *bells + 1);
        EXPECT_EQ(Machine.P, 0);
      })
      .Space()
      .Space()
      .Then([] { EXPECT_TRUE(RowHolds(3, "Maskinkodeprogram afsluttet")); })
      .Key(kKeyBackspace)
      .Then([] {
        // The end message goes, and Steprun waits before STOP again.
        EXPECT_TRUE(RowReads(1, 3, std::string(80, ' ')));
        EXPECT_TRUE(RowReads(36, 1, " STEPRUN "));
        EXPECT_TRUE(RowReads(1, 24, kStepNext));
        EXPECT_EQ(Machine.P, 1);
        EXPECT_EQ(Machine.A, 5);
      })
      .Esc()
      .Then([] {
        EXPECT_TRUE(RowReads(35, 1, " HOVEDMENU "));
        EXPECT_EQ(Machine.P, 1);
      });
  RunScript(script);
}

TEST_F(StepBack, TheRecordOfTheRunAndTheStepLineFollowTheUndoing) {
  // IND 20, UD 20, STOP
  KeyScript script = WithProgram({{{0, 820}, {1, 920}, {2, 100}, {20, 3}}});
  script.Type("s")
      .Space()
      .Type("5\r")
      .Space()
      .Then([] {
        EXPECT_EQ(LastRecordedRun().steps, 2u);
        EXPECT_EQ(LastRecordedRun().inputs, std::vector<int16_t>{5});
        EXPECT_FALSE(LastSteprunStep().undone);
      })
      .Key(kKeyBackspace)
      .Key(kKeyBackspace)
      .Then([] {
        EXPECT_EQ(LastRecordedRun().steps, 0u);
        EXPECT_TRUE(LastRecordedRun().inputs.empty());
        EXPECT_TRUE(LastSteprunStep().undone);
        EXPECT_EQ(LastSteprunStep().after.memory[20], 5);
        EXPECT_EQ(Machine.memory[20], 3);
      })
      .Space()
      .Type("-8\r")
      .Space()
      .Space()
      .Then([] {
        EXPECT_EQ(LastRecordedRun().steps, 3u);
        EXPECT_EQ(LastRecordedRun().inputs, std::vector<int16_t>{-8});
        EXPECT_EQ(LastRecordedRun().end, RecordedEnd::Stopped);
      })
      .Key(kKeyBackspace)
      .Then([] { EXPECT_EQ(LastRecordedRun().end, RecordedEnd::Running); })
      .Esc()
      .Then([] { EXPECT_EQ(LastRecordedRun().end, RecordedEnd::ByUser); });
  RunScript(script);
}

TEST(RunRecord, EveryRunIsRecordedFromItsStartWithWhatIndRead) {
  struct Case {
    const char* name;
    const char* mode;               // the menu's key
    std::vector<std::string> keys;  // each typed when the workbench waits for it
    uint32_t speed;
    uint64_t steps;
    std::vector<int16_t> inputs;
    RecordedEnd end;
  };
  // HENT 30, IND 20, ADD 20, HOP 1 (after three rounds the fourth IND gets ESC); 30: 2
  const Case cases[] = {
      {"Run",
       "r",
       {"4\r", "-3\r", "5\r", "\x1b"},
       kFastestRun,
       11,
       {4, -3, 5},
       RecordedEnd::InputAborted},
      {"a paced Run",
       "r",
       {"4\r", "-3\r", "5\r", "\x1b"},
       1000,
       11,
       {4, -3, 5},
       RecordedEnd::InputAborted},
      {"Steprun", "s", {" ", " ", "4\r", " ", "\x1b"}, kFastestRun, 3, {4}, RecordedEnd::ByUser},
  };
  for (const Case& c : cases) {
    SetRunSpeed(c.speed);
    KeyScript script = WithProgram({{{0, 230}, {1, 820}, {2, 420}, {3, 1001}, {30, 2}}, 7, 0});
    script.Type(c.mode);
    // Keys typed ahead would reach a running program: each waits for a wait.
    for (const std::string& k : c.keys) script.AfterPolls(1 << 30).Type(k);
    script.Then([c] {
      const RecordedRun& run = LastRecordedRun();
      EXPECT_TRUE(run.recorded) << c.name;
      EXPECT_EQ(run.start.A, 7) << c.name;
      EXPECT_EQ(run.start.memory[30], 2) << c.name;
      EXPECT_EQ(run.steps, c.steps) << c.name;
      EXPECT_EQ(run.inputs, c.inputs) << c.name;
      EXPECT_EQ(run.end, c.end) << c.name;
    });
    RunScript(script);
  }
  SetRunSpeed(kFastestRun);
}

TEST(StepBackOff, BackspaceInSteprunDoesWhatItDidBefore) {
  SetStepHistory(false);
  // HENT 10, IND 11, STOP
  KeyScript script = WithProgram({{{0, 210}, {1, 811}, {2, 100}, {10, 5}}});
  auto before = std::make_shared<Moment>();
  auto bells = std::make_shared<uint64_t>(0);
  script.Type("s")
      .Key(kKeyBackspace)
      .Then([] { EXPECT_TRUE(RowReads(1, 24, kStepStart)); })
      .Space()
      .Then([before, bells] {
        *before = Now();
        *bells = Console.bellCount;
      })
      .Key(kKeyBackspace)
      .Then([before, bells] {
        ExpectMoment(*before, "Backspace between steps");
        EXPECT_EQ(Console.bellCount, *bells);
      })
      .Space()
      // At IND's question Backspace is refused with a bell, as before.
      .Key(kKeyBackspace)
      .Then([bells] {
        EXPECT_EQ(Console.bellCount, *bells + 1);
        EXPECT_TRUE(RowHolds(4, "Maskinkoden IND venter på tal"));
      })
      .Type("7\r")
      .Space()
      .Then([before] { *before = Now(); })
      .Key(kKeyBackspace)
      .Then([before] {
        ExpectMoment(*before, "Backspace at the end message");
        EXPECT_TRUE(RowHolds(3, "Maskinkodeprogram afsluttet"));
      })
      .Esc()
      .Then([] {
        EXPECT_TRUE(RowReads(35, 1, " HOVEDMENU "));
        EXPECT_EQ(Machine.P, 3);
        EXPECT_EQ(Machine.memory[11], 7);
      });
  RunScript(script);
}

}  // namespace
}  // namespace kviro::test
