// The core's texts in English: the step texts, the assembler's and the case file's errors, the
// verdicts and why a program file is refused, each with its values in the English places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/grading.h"
#include "cli_helpers.h"
#include "core/assembler.h"
#include "core/case_file.h"
#include "core/program_file.h"
#include "core/step_text.h"
#include "core/texts.h"

namespace kviro {
namespace {

// Speaks English for the test, and Danish again after it.
class CoreEnglish : public ::testing::Test {
 protected:
  // The language is a setting the text functions look up, not an argument to them, so it must be
  // switched before any text is made. If the switch fails, the ASSERT keeps the test body from
  // running, which leaves one clear failure instead of a row of differing texts.
  void SetUp() override { ASSERT_TRUE(SetLanguage("en")); }
  // Runs even when the body has failed, so a later test in the same process gets its Danish texts.
  void TearDown() override { SetLanguage("da"); }
};

// IND stores a given number.
struct InputHooks : NoHooks {
  int16_t value = 0;
  // The number goes straight into the state being run, with no check of the cell, so it shows up
  // in the after state and not in the before state.
  bool ReadInput(MachineState& state, int cell) {
    state.memory[cell] = value;
    return true;
  }
};

// Runs one step per row and describes it from the states on both sides: the sum 9999 + 1 needs A
// as it was, while "P = 05" is only known once the step is done.
TEST_F(CoreEnglish, StepTexts) {
  struct Case {
    int a;
    int word;  // the instruction at P = 4
    int cell;  // a cell and what it holds
    int value;
    const char* line;
  };
  // A word is the instruction number times 100 plus the address: 250 is HENT (2) on cell 50, and
  // 1112 is HNUL (11) on cell 12. 1700 has a number that no instruction uses. Rows whose text
  // needs no cell put 0 in cell 0, or 0 in their own address.
  const std::vector<Case> cases = {
      {3, 7, 7, 0, "TOM 07: empty instruction, nothing happens"},
      {3, 100, 0, 0, "STOP 00: the program stops"},
      {3, 250, 50, 17, "HENT 50: A = cell 50 = 17"},
      {42, 350, 50, 17, "GEM 50: cell 50 = A = 42"},
      {9999, 451, 51, 1, "ADD 51: A = A + cell 51 = 9999 + 1 = 10000, the last four digits: 0"},
      {17, 551, 51, -3, "SUB 51: A = A - cell 51 = 17 - (-3) = 20"},
      {17, 751, 51, 0, "DIV 51: cell 51 = 0: division by 0, the program stops"},
      {3, 820, 20, 9, "IND 20: cell 20 = 5 (read)"},
      {3, 930, 30, 17, "UD 30: cell 30 = 17 (written)"},
      {0, 1112, 12, 0, "HNUL 12: A is 0, P = 12"},
      {5, 1112, 12, 0, "HNUL 12: A is 5, not 0, P = 05"},
      {-3, 1212, 12, 0, "HNEG 12: A is -3, negative, P = 12"},
      {3, 1212, 12, 0, "HNEG 12: A is 3, not negative, P = 05"},
      {3, 1700, 0, 0, "cell 04 = 1700 is no instruction: nothing happens"},
  };
  for (const Case& c : cases) {
    MachineState before;
    before.A = c.a;
    before.P = 4;
    before.memory[c.cell] = static_cast<int16_t>(c.value);
    // Written after the data cell, so the instruction wins if a row ever names cell 4 for its
    // data.
    before.memory[4] = static_cast<int16_t>(c.word);
    // The step changes its state in place, so it runs on a copy and the state before it stays
    // whole for the description.
    MachineState after = before;
    InputHooks hooks;
    // Differs from the 9 that cell 20 holds before IND 20, so the text can only show 5 if it takes
    // the number read and not the old contents.
    hooks.value = 5;
    const StepOutcome outcome = ExecuteStep(after, hooks);
    EXPECT_EQ(DescribeStep(before, after, outcome), c.line) << c.word;
  }
}

TEST_F(CoreEnglish, AssemblerErrorsAndWarnings) {
  struct Case {
    const char* source;
    std::vector<std::string> lines;  // errors, then warnings
  };
  // The rows for FOO, for HENT alone and for the U+2212 minus have no STOP either, yet expect just
  // their error: the warning comes only for a source that assembles. That minus sign is split from
  // the 5 because a hex escape takes every hex digit after it, and 5 is one.
  const std::vector<Case> cases = {
      {"HENT x\nSTOP\n", {"s.kvs:1:6: undefined label \"x\""}},
      {"a: STOP\na: STOP\n", {"s.kvs:2:1: the label \"a\" is defined twice (first in line 1)"}},
      {"FOO 3\n", {"s.kvs:1:1: unknown instruction \"FOO\""}},
      {"HENT\n", {"s.kvs:1:5: \"HENT\" needs an address"}},
      {"HENT 100\nSTOP\n", {"s.kvs:1:6: address outside 0..99: 100"}},
      {"A=10000\nSTOP\n", {"s.kvs:1:3: value outside -9999..9999: 10000"}},
      {"P=5\nP=6\nSTOP\n", {"s.kvs:2:1: P is already set in line 1"}},
      {"1loop: STOP\n",
       {"s.kvs:1:1: the label \"1loop\" begins with a digit; a label begins with a letter or "
        "\"_\""}},
      {"HENT \xE2\x88\x92"
       "5\n",
       {"s.kvs:1:6: invalid character \"\xE2\x88\x92\" (\"\xE2\x88\x92\" is U+2212, not a minus: "
        "type -)"}},
      {"HOP 0\n", {"s.kvs: warning: no STOP can be reached from P (cell 0)"}},
  };
  for (const Case& c : cases) {
    const Assembly a = Assemble(c.source);
    std::vector<std::string> lines;
    for (const SourceError& e : a.errors) lines.push_back(ErrorLine("s.kvs", e));
    for (const SourceError& w : a.warnings) lines.push_back(ErrorLine("s.kvs", w));
    EXPECT_EQ(lines, c.lines) << c.source;
  }
}

TEST_F(CoreEnglish, CaseFileErrors) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The column is where the refused word starts: in "5 0 -> DIVISION MED 0 7" the D is character
  // 8. The words DIVISION MED 0 belong to the file format and stay Danish in the English text.
  const std::vector<Case> cases = {
      {"1 2\n", "1:1: \"->\" missing between input and output"},
      {"1 x -> 3\n", "1:3: input \"x\" is not a whole number -9999..9999"},
      {"1 -> y\n", "1:6: expected output \"y\" is not a number"},
      {"1 -> 99999\n",
       "1:6: expected output \"99999\" lies outside -9999..9999 and can never come"},
      {"@5 -> 1\n", "1:1: \"@5\": a cell is written @cell=value, e.g. @20=5"},
      {"A=1 A=2 -> 1\n", "1:5: \"A=2\": A is already set in the case"},
      {"-> 1 @3=1 @3=2\n", "1:11: \"@3=2\": cell 3 is already expected in the case"},
      {"hidden\n", "1:1: \"hidden\" must be followed by a test case"},
      {"points x\n", "1:8: \"x\" is not a number of points 0..1000"},
      {"max-steps 2000000000\n", "1:11: \"2000000000\" is over the limit of 1000000000 steps"},
      {"forbid FOO\n",
       "1:8: \"FOO\" is not an instruction (TOM, STOP, HENT, GEM, ADD, SUB, MULT, DIV, IND, UD, "
       "HOP, HNUL, HNEG)"},
      {"5 0 -> DIVISION MED 0 7\n",
       "1:8: \"DIVISION MED 0\" must come last among the expected outputs"},
  };
  for (const Case& c : cases) {
    // Compares the whole list, so a second error that merely follows from the first would fail the
    // row too.
    EXPECT_EQ(test::ErrorsOf(ParseCases(c.text)), std::vector<std::string>{c.error}) << c.text;
  }
  // A case without a comment is named by its line.
  EXPECT_EQ(ParseCases("\n1 -> 1\n").cases.at(0).name, "line 2");
}

TEST_F(CoreEnglish, Verdicts) {
  // IND 10, IND 11, HENT 10, ADD 11, GEM 12, UD 12, STOP; the cell of IND 11 is 1.
  const MachineState sum = Assemble("IND 10\nIND 11\nHENT 10\nADD 11\nGEM 12\nUD 12\nSTOP\n").state;
  const MachineState loop = Assemble("HOP 0\n").state;
  struct Case {
    // Points at one of the two states above, which several rows share. That works because judging
    // a case leaves the program as it was.
    const MachineState* program;
    const char* cases;
    const char* code;
    const char* text;
  };
  // With inputs 3 and 4, sum stores and writes 7, so each row departs from a pass in one thing
  // only. ADD stands in cell 3 and is the fourth instruction run, hence "cell 3, step 4". HOP 0 in
  // cell 0 gives back the same state after a single step.
  const std::vector<Case> cases = {
      {&sum, "3 4 -> 7\n", "passed", "passed"},
      {&sum, "3 4 -> 8\n", "wrong-output", "wrong output: expected 8, got 7"},
      {&sum, "3 4 -> 7 @12=8\n", "wrong-state",
       "right output, but wrong contents after the run: cell 12 expected 8, got 7"},
      {&sum, "3 -> 7\n", "input-ran-out", "input ran out at IND 11 in cell 1 (after 1 number)"},
      {&sum, "3 4 5 6 -> 7\n", "input-left-over", "too much input: 2 numbers were not read"},
      {&sum, "3 4 5 -> 7\n", "input-left-over", "too much input: 1 number was not read"},
      {&sum, "forbid ADD\n3 4 -> 7\n", "forbidden-instruction",
       "ADD carried out in cell 3, step 4"},
      {&loop, "max-steps 50\n-> 1\n", "step-limit",
       "stopped after 1 step, before the limit of 50: the program is in a loop (the same state "
       "again after 1 step); output until then: nothing (expected 1)"},
  };
  for (const Case& c : cases) {
    const CaseFile file = ParseCases(c.cases);
    // A max-steps or forbid line is no case of its own, so each text must give exactly one; the
    // ASSERT also guards the index below.
    ASSERT_EQ(file.cases.size(), 1u) << c.cases;
    const CaseResult result = JudgeCase(*c.program, file.cases[0]);
    EXPECT_STREQ(VerdictCode(result.verdict), c.code) << c.cases;
    EXPECT_EQ(VerdictText(file.cases[0], result), c.text) << c.cases;
  }
}

TEST_F(CoreEnglish, WhyAProgramFileIsRefused) {
  EXPECT_EQ(ProgramFileProblem({ProgramFileResult::BadHeader, 0}),
            "the first line is not \"KVIRO DECIMAL\"");
  EXPECT_EQ(ProgramFileProblem({ProgramFileResult::BadRegisters, 0}),
            "line 2 (A and P) is not valid");
  EXPECT_EQ(ProgramFileProblem({ProgramFileResult::BadCell, 42}),
            "the line of cell 42 (line 45) is not valid");
  EXPECT_EQ(ProgramFileProblem({ProgramFileResult::ReadError, 0}), "error while reading");
}

TEST_F(CoreEnglish, ReportsNameUnnamedCasesInTheLanguageChosenWhenTheyAreMade) {
  // Read in Danish, reported in English: the line's name follows, a comment stays.
  SetLanguage("da");
  const std::vector<TestCase> cases = ParseCases("1 -> 1\n2 -> 2 # linje 2 er min\n").cases;
  ASSERT_EQ(cases.size(), 2u);
  SetLanguage("en");
  // Filled in by hand, with no program run: the results keep their defaults, which the report
  // shows as 0 steps and passed.
  cli::ProgramReport report;
  report.name = "p.KVR";
  report.results.resize(2);
  report.results[0].line = 1;
  report.results[1].line = 2;
  report.passed = report.score = 2;
  EXPECT_EQ(cli::TextReport({report}, cases, {false, true}),
            "p.KVR: 2 of 2 passed\n"
            "  line 1 (0 steps): passed\n"
            "  line 2 \"linje 2 er min\" (0 steps): passed\n"
            "2 passed, 0 failed\n");
}

}  // namespace
}  // namespace kviro
