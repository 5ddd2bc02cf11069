// The rules a case file sets beside its cases (points, names, forbidden instructions), its
// line ends and comments, and the state a run leaves at its step limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_helpers.h"
#include "core/assembler.h"
#include "core/case_file.h"
#include "core/run_loop.h"

namespace kviro::test {
namespace {

// A case of one line judged against a source.
CaseResult Judged(const char* source, const char* cases, TestCase* judged = nullptr) {
  const Assembly a = Assemble(source);
  // These checks are EXPECT, since gtest's ASSERT macros return without a value and so cannot
  // stand in a function that returns a CaseResult.
  EXPECT_TRUE(a.errors.empty()) << source;
  const CaseFile file = ParseCases(cases);
  // The text after << is evaluated only when the check fails, so ErrorsOf(file)[0] is never read
  // from an empty list.
  EXPECT_TRUE(file.errors.empty()) << cases << ErrorsOf(file)[0];
  // back() on an empty list is undefined, so a text without cases gives a default result and
  // leaves `judged` untouched.
  if (file.cases.empty()) return {};
  // The last case is the one judged, so rule lines can stand above it in the same text. The caller
  // gets a copy because VerdictText needs the case as well as the result.
  if (judged != nullptr) *judged = file.cases.back();
  return JudgeCase(a.state, file.cases.back());
}

TEST(CaseRules, PointsNamesAndForbiddenInstructionsHoldForTheCasesBelow) {
  const CaseFile file = ParseCases(
      "3 4 -> 7  # to positive tal\n"
      "points 5\n"
      "forbid MULT div\n"
      "1 1 -> 2 ;  semicolon comment  \n"
      "points 0\n"
      "forbid\n"
      "hidden 2 2 -> 4 #\n");
  ASSERT_TRUE(file.errors.empty()) << ErrorsOf(file)[0];
  ASSERT_EQ(file.cases.size(), 3u);
  EXPECT_EQ(file.cases[0].name, "to positive tal");
  EXPECT_EQ(file.cases[0].points, 1);
  EXPECT_EQ(file.cases[0].forbidden, 0);
  EXPECT_EQ(file.cases[1].name, "semicolon comment");
  EXPECT_EQ(file.cases[1].points, 5);
  // Bit n stands for the instruction whose words are n hundreds: MULT is 6 and DIV is 7, so the
  // mask is 64 + 128 = 192. The lower-case "div" counts too.
  EXPECT_EQ(file.cases[1].forbidden, (1 << 6) | (1 << 7));
  EXPECT_EQ(file.cases[2].name, "linje 7");
  EXPECT_EQ(file.cases[2].points, 0);
  EXPECT_EQ(file.cases[2].forbidden, 0);
  EXPECT_TRUE(file.cases[2].hidden);
}

TEST(CaseRules, ALoneCrEndsALineAsLfAndCrLfDo) {
  const CaseFile file = ParseCases("1 -> 1\r2 -> 2\r\n3 -> 3\n\r4 -> 4 # four\r");
  ASSERT_TRUE(file.errors.empty()) << ErrorsOf(file)[0];
  ASSERT_EQ(file.cases.size(), 4u);
  const std::vector<int> lines = {1, 2, 3, 5};
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(file.cases[i].line, lines[i]);
  EXPECT_EQ(file.cases[3].name, "four");
}

TEST(CaseRules, ErrorsOfTheRuleLinesAndATypesetMinus) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The literals are split after \x92 because a hex escape takes in every hex digit that follows:
  // "\x924" would be read as one escape, not as a byte and the digit 4.
  const std::vector<Case> cases = {
      {"points\n", "1:1: \"points\" skal følges af ét antal point"},
      {"points 1 2\n", "1:1: \"points\" skal følges af ét antal point"},
      {"points 1001\n", "1:8: \"1001\" er ikke et antal point 0..1000"},
      {"points -1\n", "1:8: \"-1\" er ikke et antal point 0..1000"},
      {"points +3\n", "1:8: \"+3\" er ikke et antal point 0..1000"},
      {"hidden points 3\n", "1:1: \"hidden\" kan kun stå foran et testtilfælde"},
      {"hidden forbid MULT\n", "1:1: \"hidden\" kan kun stå foran et testtilfælde"},
      {"forbid MULT GANGE\n",
       "1:13: \"GANGE\" er ikke en instruktion (TOM, STOP, HENT, GEM, ADD, "
       "SUB, MULT, DIV, IND, UD, HOP, HNUL, HNEG)"},
      {"3 \xE2\x88\x92"
       "4 -> 7\n",
       "1:3: input \"\xE2\x88\x92"
       "4\" er ikke et helt tal -9999..9999 (tegnet − er U+2212, "
       "ikke bindestregen -: skriv tallet med -)"},
      {"-> \xE2\x88\x92"
       "1\n",
       "1:4: forventet output \"\xE2\x88\x92"
       "1\" er ikke et tal "
       "(tegnet − er U+2212, ikke bindestregen -: skriv tallet med -)"},
      {"A=\xE2\x88\x92"
       "1 ->\n",
       "1:1: \"A=\xE2\x88\x92"
       "1\": værdien skal være et helt tal "
       "-9999..9999 (tegnet − er U+2212, ikke bindestregen -: skriv "
       "tallet med -)"},
      {"max-steps \xE2\x88\x92"
       "1\n",
       "1:11: \"\xE2\x88\x92"
       "1\" er ikke et antal skridt "
       "(tegnet − er U+2212, ikke bindestregen -: skriv tallet "
       "med -)"},
      {"3 4 -> 7 ; a comment ; still one\n", ""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> errors = ErrorsOf(ParseCases(c.text));
    // An empty error marks a text that must parse without errors.
    if (*c.error == '\0') {
      EXPECT_TRUE(errors.empty()) << c.text << errors[0];
      continue;
    }
    // One bad line must give exactly one error. ASSERT also guards the index below, and ends the
    // whole test, so later rows are not tried after a failure here.
    ASSERT_EQ(errors.size(), 1u) << c.text;
    EXPECT_EQ(errors[0], c.error) << c.text;
  }
}

TEST(CaseRules, AForbiddenInstructionEndsTheRunAtTheStepThatExecutesIt) {
  // MULT sits in cell 3 and runs at step 4 (after IND, HENT, TOM).
  const char* const kSquares = "IND 20\nHENT 20\nTOM\nMULT 20\nGEM 21\nUD 21\nSTOP\n";
  struct Case {
    const char* source;
    const char* cases;
    Verdict verdict;
    const char* text;
  };
  // Steps count from 1 and cells from 0, which is why the MULT in cell 3 runs at step 4. Input 3
  // is squared to 9. In the row expecting 8 the output would be wrong as well, yet the ban decides
  // the verdict; the same goes for the row that expects the division by zero its DIV would cause.
  const std::vector<Case> cases = {
      {kSquares, "3 -> 9\n", Verdict::Passed, "bestået"},
      {kSquares, "forbid DIV\n3 -> 9\n", Verdict::Passed, "bestået"},
      {kSquares, "forbid MULT\n3 -> 9\n", Verdict::ForbiddenInstruction,
       "MULT udført i celle 3, skridt 4"},
      {kSquares, "forbid mult\nforbid\n3 -> 9\n", Verdict::Passed, "bestået"},
      {kSquares, "forbid TOM\n3 -> 9\n", Verdict::ForbiddenInstruction,
       "TOM udført i celle 2, skridt 3"},
      // Before the input that runs out: the run never got to the MULT.
      {kSquares, "forbid MULT\n-> 9\n", Verdict::InputRanOut, ""},
      // Over every verdict of a run that goes on past it.
      {kSquares, "forbid MULT\n3 4 -> 8\n", Verdict::ForbiddenInstruction,
       "MULT udført i celle 3, skridt 4"},
      {"l: MULT 9\nHOP l\n", "forbid MULT\nmax-steps 10\n->\n", Verdict::ForbiddenInstruction,
       "MULT udført i celle 0, skridt 1"},
      {"DIV 9\nSTOP\n", "forbid DIV\n-> DIVISION MED 0\n", Verdict::ForbiddenInstruction,
       "DIV udført i celle 0, skridt 1"},
      // A word that is no instruction runs as a TOM.
      {"-5\nSTOP\n", "forbid TOM\n->\n", Verdict::ForbiddenInstruction,
       "TOM udført i celle 0, skridt 1"},
      {"1300\nSTOP\n", "forbid TOM\n->\n", Verdict::ForbiddenInstruction,
       "TOM udført i celle 0, skridt 1"},
  };
  for (const Case& c : cases) {
    TestCase judged;
    const CaseResult r = Judged(c.source, c.cases, &judged);
    EXPECT_EQ(r.verdict, c.verdict) << c.source << c.cases;
    // A row with an empty text checks the verdict alone.
    if (*c.text != '\0') {
      EXPECT_EQ(VerdictText(judged, r), c.text) << c.source << c.cases;
    }
  }
  EXPECT_STREQ(VerdictCode(Verdict::ForbiddenInstruction), "forbidden-instruction");
}

TEST(StateAtTheLimit, ALoopFoundEarlyLeavesTheStateTheLimitWould) {
  // A is 1 after steps 1, 4, 7, ... and 0 after every other step.
  const char* const kFlips = "loop: HENT one\nHENT zero\nHOP loop\none: 1\nzero: 0\n";
  struct Case {
    const char* cases;
    Verdict verdict;
    int endA;
  };
  // A is 1 at the limit when the limit leaves remainder 1 on division by 3: 100 = 3 * 33 + 1 gives
  // 1, 99 and 101 give 0, and 1000000000 gives 1 again. The verdict follows from that value, not
  // from A at the step where the loop was noticed.
  const std::vector<Case> cases = {
      {"max-steps 100\n-> A=1\n", Verdict::RightOutputNoStop, 1},
      {"max-steps 99\n-> A=1\n", Verdict::StepLimit, 0},
      {"max-steps 101\n-> A=1\n", Verdict::StepLimit, 0},
      {"max-steps 100\n-> A=0\n", Verdict::StepLimit, 1},
      {"max-steps 1000000000\n-> A=1\n", Verdict::RightOutputNoStop, 1},
  };
  for (const Case& c : cases) {
    const CaseResult r = Judged(kFlips, c.cases);
    EXPECT_EQ(r.verdict, c.verdict) << c.cases;
    EXPECT_EQ(r.endA, c.endA) << c.cases;
    EXPECT_TRUE(r.loop) << c.cases;
  }
  TestCase judged;
  const CaseResult r = Judged(kFlips, "max-steps 100\n-> A=0 @3=1\n", &judged);
  // The run stops early, at step 6, while the A it reports is the one step 100 would leave. Cell 3
  // is `one` and holds 1 as expected, so the text names only A.
  EXPECT_LT(r.steps, 100u);
  EXPECT_EQ(VerdictText(judged, r),
            "stoppet efter 6 skridt, før grænsen på 100: programmet er i en løkke (samme "
            "tilstand hvert 3. skridt); output indtil da: intet (ventede intet); ved grænsen A "
            "ventede 0, fik 1");
}

TEST(StateAtTheLimit, TheStateIsTheOneARunToTheLimitLeaves) {
  // Loops of several periods, entered after a while, changing cells and A on the way.
  const std::vector<const char*> sources = {
      "loop: HENT one\nHENT zero\nHOP loop\none: 1\nzero: 0\n",
      "HENT five\nGEM 30\nl: ADD one\nGEM 31\nHNUL l\nSUB one\nHOP l\none: 1\nfive: 5\n",
      "a: ADD one\nGEM 40\nHNEG b\nHOP a\nb: SUB one\nHOP b\none: 1\n",
  };
  for (const char* source : sources) {
    const Assembly a = Assemble(source);
    ASSERT_TRUE(a.errors.empty()) << source;
    // The limits fall at different places in the loops. In the third program A climbs by 1 every
    // four steps: at limit 1001 the ADD has made A 251, but cell 40 still holds 250 because the
    // GEM comes one step later.
    for (const uint64_t limit : {7u, 50u, 999u, 1000u, 1001u, 123457u}) {
      TestCase c;
      c.maxSteps = limit;
      c.checkA = true;
      // The expected values do not matter, since the verdict is not compared; the cells are listed
      // so that the result reports what they hold at the end.
      c.endCells = {{30, 0}, {31, 0}, {40, 0}};
      const CaseResult r = JudgeCase(a.state, c);
      // RunMachine works on the state it is given, so each limit starts from a fresh copy. This
      // plain run to the limit is the yardstick for what JudgeCase reports.
      MachineState run = a.state;
      SilentIo io;
      RunMachine(run, io, limit);
      EXPECT_EQ(r.endA, run.A) << source << limit;
      // The values come in the order of c.endCells: 30, 31, 40. The outer parentheses keep the
      // macro from splitting the braced list at its commas.
      EXPECT_EQ(r.endCells, (std::vector<int16_t>{run.memory[30], run.memory[31], run.memory[40]}))
          << source << limit;
    }
  }
}

class StateAtTheLimitCli : public CliTest {};

TEST_F(StateAtTheLimitCli, TestAndRunSaveAgreeOnTheStateTheLimitLeaves) {
  Write("flip.kvs", "loop: HENT one\nHENT zero\nHOP loop\none: 1\nzero: 0\n");
  Write("flip.cases", "max-steps 100\n-> A=1\n");
  // Both commands get the same program and a limit of 100, where A is 1. The judge reports it in
  // its JSON; the run writes it to a file that dis then reads.
  const Ran tested = Kviro("test --json flip.cases flip.kvs");
  EXPECT_NE(tested.out.find("\"verdict\":\"right-output-no-stop\""), std::string::npos)
      << tested.out;
  EXPECT_NE(tested.out.find("\"check_a\":{\"expected\":1,\"actual\":1}"), std::string::npos)
      << tested.out;
  const Ran ran = Kviro("run --max-steps 100 --save out.KVR flip.kvs");
  // A run ended by the step limit exits with status 5 and still saves its state.
  EXPECT_EQ(ran.status, 5) << ran.err;
  const Ran listed = Kviro("dis out.KVR");
  // The line breaks on both sides make this match a whole line, so that A=10 would not pass.
  EXPECT_NE(listed.out.find("\nA=1\n"), std::string::npos) << listed.out;
}

TEST(CaseJudging, ACaseWithoutAKeepsTheProgramsOwnA) {
  Assembly a = Assemble("UD 9\nGEM 9\nUD 9\nSTOP\n");
  ASSERT_TRUE(a.errors.empty());
  a.state.A = 37;
  // The first UD shows cell 9 before the GEM and the second shows the starting A there. The
  // leading 0 expected of the second case also proves that the 37 stored by the first case is not
  // carried over.
  const CaseFile file = ParseCases("-> 0 37 A=37\nA=5 -> 0 5 A=5\n");
  ASSERT_EQ(file.cases.size(), 2u);
  EXPECT_EQ(JudgeCase(a.state, file.cases[0]).verdict, Verdict::Passed);
  EXPECT_EQ(JudgeCase(a.state, file.cases[1]).verdict, Verdict::Passed);
}

TEST(CaseJudging, TheOutputsKeptAreSixteenBeyondTheExpected) {
  struct Case {
    const char* source;
    const char* cases;
    size_t kept;
    bool cut;
  };
  // Two expected outputs allow 2 + 16 = 18 kept, none allows 16 and one allows 17. The counting
  // loop gives one output for each unit of n: with n = 17 all 17 fit, with n = 18 the last is
  // dropped and actualCut is set.
  const std::vector<Case> cases = {
      {"UD 9\nHOP 0\n", "max-steps 1000\n-> 1 2\n", 18, true},
      {"UD 9\nHOP 0\n", "max-steps 1000\n->\n", 16, true},
      // Exactly sixteen beyond: all of them kept, none cut.
      {"l: UD 9\nHENT n\nSUB one\nGEM n\nHNUL s\nHOP l\ns: STOP\none: 1\nn: 17\n", "-> 5\n", 17,
       false},
      {"l: UD 9\nHENT n\nSUB one\nGEM n\nHNUL s\nHOP l\ns: STOP\none: 1\nn: 18\n", "-> 5\n", 17,
       true},
  };
  for (const Case& c : cases) {
    const CaseResult r = Judged(c.source, c.cases);
    EXPECT_EQ(r.actual.size(), c.kept) << c.source << c.cases;
    EXPECT_EQ(r.actualCut, c.cut) << c.source << c.cases;
  }
}

}  // namespace
}  // namespace kviro::test
