// Grading in process: the strict case file, the order of the verdicts, state set and checked,
// the loop check's restart, the numbers of --input, and a grading that fails on a thread.
#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "cli/grading.h"
#include "cli/run_io.h"
#include "cli_helpers.h"
#include "core/assembler.h"
#include "core/case_file.h"
#include "core/run_loop.h"

namespace kviro::test {
namespace {

TEST(StrictCaseFile, EveryNumberIsAWholeNumberInRangeOrAnErrorAtItsColumn) {
  struct Case {
    const char* text;
    // Empty when the line is to be read without complaint.
    std::vector<std::string> errors;
  };
  // Some rows come in pairs around a limit, such as 1000000000 and 1000000001 steps. The 30-digit
  // limit fits no 64-bit integer and must still be reported as too large, not wrapped round to
  // something allowed. @5 and @05 are the same cell, and A and a the same register, so each pair
  // is refused as set twice. The row with "ø" and "4x" shows that reading goes on after a bad word
  // and reports both.
  const std::vector<Case> cases = {
      {"3-4 -> 7\n", {"1:1: input \"3-4\" er ikke et helt tal -9999..9999"}},
      {"12345 -> 1\n", {"1:1: input \"12345\" ligger uden for -9999..9999"}},
      {"1 - -> 1\n", {"1:3: input \"-\" er ikke et helt tal -9999..9999"}},
      {"+ 2 -> 1\n", {"1:1: input \"+\" er ikke et helt tal -9999..9999"}},
      {"1 -> 3-4\n", {"1:6: forventet output \"3-4\" er ikke et tal"}},
      {"1 -> -\n", {"1:6: forventet output \"-\" er ikke et tal"}},
      {"1 2 -> 3 -> 4\n", {"1:10: mere end én \"->\" i tilfældet"}},
      // Columns count characters, not bytes.
      {"ø 4x -> 1\n",
       {"1:1: input \"ø\" er ikke et helt tal -9999..9999",
        "1:3: input \"4x\" er ikke et helt tal -9999..9999"}},
      // A blank that is no blank is shown for what it is.
      {"3\xC2\xA0"
       "4 -> 7\n",
       {"1:1: input \"3<U+00A0>4\" er ikke et helt tal -9999..9999"}},
      {"3\xE2\x80\x8B -> 3\n", {"1:1: input \"3<U+200B>\" er ikke et helt tal -9999..9999"}},
      // The byte order mark twice: the second is refused by name, not shown as nothing.
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "3 -> 3\n",
       {"1:1: et byte order mark (U+FEFF) her: en fil må kun have ét, allerførst; gem den som "
        "UTF-8 uden BOM"}},
      {"# one\n4 \xEF\xBB\xBF-> 4\n",
       {"2:3: et byte order mark (U+FEFF) her: en fil må kun have ét, allerførst; gem den som "
        "UTF-8 uden BOM"}},
      {"hidden\n", {"1:1: \"hidden\" skal følges af et testtilfælde"}},
      {"hidden max-steps 5\n", {"1:1: \"hidden\" kan kun stå foran et testtilfælde"}},
      // A step limit is at most 1000000000.
      {"max-steps 1000000000\n-> 1\n", {}},
      {"max-steps 1000000001\n", {"1:11: \"1000000001\" er over grænsen på 1000000000 skridt"}},
      {"max-steps  99999999999\n", {"1:12: \"99999999999\" er over grænsen på 1000000000 skridt"}},
      {"max-steps 123456789012345678901234567890\n",
       {"1:11: \"123456789012345678901234567890\" er over grænsen på 1000000000 skridt"}},
      {"max-steps -5\n", {"1:11: \"-5\" er ikke et antal skridt"}},
      {"hidden 3 4\n", {"1:8: mangler \"->\" mellem input og output"}},
      {"A=x -> 1\n", {"1:1: \"A=x\": værdien skal være et helt tal -9999..9999"}},
      {"A=10000 -> 1\n", {"1:1: \"A=10000\": værdien skal være et helt tal -9999..9999"}},
      {"@100=1 -> 1\n", {"1:1: \"@100=1\": cellen skal være 0..99"}},
      {"@-1=1 -> 1\n", {"1:1: \"@-1=1\": cellen skal være 0..99"}},
      {"@5 -> 1\n", {"1:1: \"@5\": en celle skrives @celle=værdi, fx @20=5"}},
      {"@5=99999 -> 1\n", {"1:1: \"@5=99999\": værdien skal være et helt tal -9999..9999"}},
      {"@5= -> 1\n", {"1:1: \"@5=\": værdien skal være et helt tal -9999..9999"}},
      {"A=1 a=2 -> 1\n", {"1:5: \"a=2\": A er allerede sat i tilfældet"}},
      {"@5=1 @05=2 -> 1\n", {"1:6: \"@05=2\": celle 5 er allerede sat i tilfældet"}},
      {"-> @5=1 A=1 @5=1\n", {"1:13: \"@5=1\": celle 5 er allerede ventet i tilfældet"}},
      {"-> DIVISION MED 0 5\n",
       {"1:4: \"DIVISION MED 0\" skal stå sidst blandt de ventede output"}},
      {"-> DIVISION MED 0 A=5 @3=0\n", {}},
      {"+7 -0 0042 9999 -9999 A=-9999 @99=9999 -> @0=-1 a=+3 -> \n",
       {"1:54: mere end én \"->\" i tilfældet"}},
      {"+7 -0 0042 9999 -9999 A=-9999 @99=9999 -> @0=-1 a=+3\n", {}},
  };
  for (const Case& c : cases) {
    const CaseFile file = ParseCases(c.text);
    EXPECT_EQ(ErrorsOf(file), c.errors) << c.text;
    // A line with an error yields no case at all, so a half-read case can never be judged.
    EXPECT_EQ(file.cases.size(), c.errors.empty() ? 1u : 0u) << c.text;
  }
}

TEST(StrictCaseFile, ReadsHiddenCasesAndTheStateSetAndChecked) {
  // Settings are mixed in among the inputs and the expected outputs to show that each word is
  // sorted by its form, not its place. The second line expects no output, which is allowed as long
  // as the arrow is there.
  const CaseFile file = ParseCases(
      "hidden A=5 1 @20=3 2 @7=-4 -> 3 @20=4 A=0 DIVISION MED 0 @1=1\n"
      "+7 -0 0042 -> \n");
  // The streamed message is evaluated only if the assertion fails, so errors[0] is not touched
  // when the list is empty.
  ASSERT_TRUE(file.errors.empty()) << file.errors[0].message;
  ASSERT_EQ(file.cases.size(), 2u);
  const TestCase& c = file.cases[0];
  EXPECT_TRUE(c.hidden);
  EXPECT_EQ(c.inputs, (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(c.expected, (std::vector<int32_t>{3}));
  // The division is kept as a flag of its own and adds nothing to the expected numbers, which are
  // just 3.
  EXPECT_TRUE(c.divisionExpected);
  EXPECT_TRUE(c.setA);
  EXPECT_EQ(c.startA, 5);
  // The cells keep the order in which they were written, 20 before 7, and are not sorted by
  // number.
  ASSERT_EQ(c.startCells.size(), 2u);
  EXPECT_EQ(c.startCells[0].cell, 20);
  EXPECT_EQ(c.startCells[0].value, 3);
  EXPECT_EQ(c.startCells[1].cell, 7);
  EXPECT_EQ(c.startCells[1].value, -4);
  EXPECT_TRUE(c.checkA);
  EXPECT_EQ(c.endA, 0);
  ASSERT_EQ(c.endCells.size(), 2u);
  EXPECT_EQ(c.endCells[0].cell, 20);
  EXPECT_EQ(c.endCells[0].value, 4);
  EXPECT_EQ(c.endCells[1].cell, 1);
  // "hidden" holds for its own line only and does not carry over to the next case.
  EXPECT_FALSE(file.cases[1].hidden);
  EXPECT_FALSE(file.cases[1].setA);
  EXPECT_FALSE(file.cases[1].checkA);
  EXPECT_EQ(file.cases[1].inputs, (std::vector<int16_t>{7, 0, 42}));
}

TEST(WholeNumbers, OnlyASignAndAtMostFourDigitsAfterLeadingZeros) {
  struct Case {
    const char* text;
    WholeNumberResult result;
    // Stays 0 whenever the text is refused, so no part of a bad number gets out.
    int16_t value;
  };
  // Leading zeros do not count towards the four digits, so "00009999" is 9999 while "10000" is out
  // of range. Blanks are not skipped here: " 1" is no number, so a caller has to split its text
  // first.
  const std::vector<Case> cases = {
      {"0", WholeNumberResult::Ok, 0},
      {"-0", WholeNumberResult::Ok, 0},
      {"+9999", WholeNumberResult::Ok, 9999},
      {"-9999", WholeNumberResult::Ok, -9999},
      {"00009999", WholeNumberResult::Ok, 9999},
      {"10000", WholeNumberResult::OutOfRange, 0},
      {"-10000", WholeNumberResult::OutOfRange, 0},
      {"", WholeNumberResult::NotANumber, 0},
      {"-", WholeNumberResult::NotANumber, 0},
      {"+-1", WholeNumberResult::NotANumber, 0},
      {"1.0", WholeNumberResult::NotANumber, 0},
      {" 1", WholeNumberResult::NotANumber, 0},
  };
  for (const Case& c : cases) {
    const WholeNumber n = ReadWholeNumber(c.text);
    EXPECT_EQ(n.result, c.result) << c.text;
    EXPECT_EQ(n.value, c.value) << c.text;
  }
}

// The verdict of one case line against a source.
Verdict VerdictOf(const char* source, const char* caseLine) {
  const Assembly a = Assemble(source);
  // EXPECT and not ASSERT, since ASSERT returns without a value and can only stand in a function
  // that returns void.
  EXPECT_TRUE(a.errors.empty()) << source;
  const CaseFile file = ParseCases(caseLine);
  EXPECT_TRUE(file.errors.empty()) << caseLine;
  // A line with an error leaves no case to judge. The failure is already recorded above, and
  // Passed is only there to return something.
  if (file.cases.empty()) return Verdict::Passed;
  return JudgeCase(a.state, file.cases[0]).verdict;
}

TEST(CaseJudging, VerdictsComeInTheirOrder) {
  const char* const kDivides = "DIV 21\nUD 20\nSTOP\n";  // cells 20 and 21 hold 0
  // Input 4 gives output 8 and leaves 8 in both cell 21 and A, so output, cell and register can be
  // made wrong one at a time.
  const char* const kDoubles = "IND 20\nHENT 20\nADD 20\nGEM 21\nUD 21\nSTOP\n";
  // The same work, but with a jump to itself in place of STOP: the results are right and the run
  // never ends.
  const char* const kDoublesThenSpins = "IND 20\nHENT 20\nADD 20\nGEM 21\nUD 21\nspin: HOP spin\n";
  struct Case {
    const char* source;
    const char* line;
    Verdict verdict;
  };
  // Rows with two faults fix the order: "4 5 -> 8 @21=9" has a wrong cell and an unread 5, and the
  // cell wins. With A=8, cell 21 = 2 and cell 20 = 9, the dividing program gets 8 / 2 = 4 in A and
  // writes 9, so it passes. When it divides by 0, A keeps its 6. RightOutputNoStop needs output,
  // state and input all in order; one fault among them turns it into StepLimit.
  const std::vector<Case> cases = {
      // The wrong output comes before the input left over.
      {"UD 9\nSTOP\n", "1 -> 5\n", Verdict::WrongOutput},
      {"UD 9\nSTOP\n", "1 -> 0\n", Verdict::InputLeftOver},
      // A division by zero expected is compared with what happened.
      {"STOP\n", "-> DIVISION MED 0\n", Verdict::WrongOutput},
      {"UD 9\nSTOP\n", "-> 0 DIVISION MED 0\n", Verdict::WrongOutput},
      {kDivides, "-> DIVISION MED 0\n", Verdict::Passed},
      {kDivides, "-> 1\n", Verdict::UnexpectedDivision},
      {kDivides, "A=6 -> DIVISION MED 0 A=6\n", Verdict::Passed},
      {kDivides, "A=6 -> DIVISION MED 0 A=0\n", Verdict::WrongState},
      {kDivides, "A=8 @21=2 @20=9 -> 9 A=4\n", Verdict::Passed},
      // The outputs before the state, the state before the input left over.
      {kDoubles, "4 -> 8 @21=8 A=8\n", Verdict::Passed},
      {kDoubles, "4 -> 8 @21=9\n", Verdict::WrongState},
      {kDoubles, "4 -> 8 A=7\n", Verdict::WrongState},
      {kDoubles, "4 -> 9 @21=9\n", Verdict::WrongOutput},
      {kDoubles, "4 5 -> 8 @21=9\n", Verdict::WrongState},
      {kDoubles, "4 5 -> 8 @21=8\n", Verdict::InputLeftOver},
      {kDoubles, "-> 8\n", Verdict::InputRanOut},
      // A run that does not end: right output (and state) or not.
      {kDoublesThenSpins, "4 -> 8\n", Verdict::RightOutputNoStop},
      {kDoublesThenSpins, "4 -> 8 @21=8\n", Verdict::RightOutputNoStop},
      // Right output but input not read is no "only the STOP is missing".
      {kDoublesThenSpins, "4 5 -> 8\n", Verdict::StepLimit},
      {"IND 9\nUD 9\nl: HOP l\n", "max-steps 1000\n5 6 -> 5\n", Verdict::StepLimit},
      {kDoublesThenSpins, "4 -> 8 @21=7\n", Verdict::StepLimit},
      {kDoublesThenSpins, "4 -> 8 9\n", Verdict::StepLimit},
      {kDoublesThenSpins, "4 -> 7\n", Verdict::StepLimit},
      {kDoublesThenSpins, "4 -> 8 DIVISION MED 0\n", Verdict::StepLimit},
      {"UD 9\nHOP 0\n", "max-steps 100\n-> 0 0 0\n", Verdict::StepLimit},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VerdictOf(c.source, c.line), c.verdict) << c.source << c.line;
  }
}

TEST(CaseJudging, TheStateIsSetBeforeTheRunAndReadAfterIt) {
  // Adds cell 30 to A and keeps the sum in 31.
  const Assembly a = Assemble("ADD 30\nGEM 31\nSTOP\n");
  ASSERT_TRUE(a.errors.empty());
  // A becomes 40 + 2 = 42 and is stored in cell 31 over the 5 set there, so the 41 expected is the
  // only mismatch.
  const CaseFile file = ParseCases("A=40 @30=2 @31=5 -> @31=41 A=42 @30=2\n");
  ASSERT_EQ(file.cases.size(), 1u);
  const CaseResult r = JudgeCase(a.state, file.cases[0]);
  EXPECT_EQ(r.verdict, Verdict::WrongState);
  EXPECT_EQ(r.endA, 42);
  // One value for each expected cell, in the order of the case line: first cell 31, then cell 30.
  // The right ones are kept as well.
  EXPECT_EQ(r.endCells, (std::vector<int16_t>{42, 2}));
  EXPECT_EQ(VerdictText(file.cases[0], r),
            "rigtigt output, men forkert indhold efter kørslen: celle 31 ventede 41, fik 42");
  // STOP counts as a step: ADD, GEM and STOP make three.
  EXPECT_EQ(r.steps, 3u);
  // The program itself is not changed by a case.
  EXPECT_EQ(a.state.A, 0);
  EXPECT_EQ(a.state.memory[30], 0);
}

TEST(CaseJudging, TheTextsNameWhatWentWrong) {
  struct Case {
    const char* source;
    const char* line;
    const char* text;
  };
  // ADD 0 adds cell 0, which holds that very instruction, 400, so the output is 400; its wrong A
  // and cell 10 go unmentioned because the output is judged first. With max-steps 1 the run ends
  // right after UD 9, and the loop is found by looking on past the limit. UD 9 with HOP 0 writes
  // in every round, and no loop is reported for it.
  const std::vector<Case> cases = {
      {"TOM\nTOM\nIND 50\nIND 51\nSTOP\n", "3 -> \n",
       "input slap op ved IND 51 i celle 3 (efter 1 tal)"},
      {"@ 99\nIND 7\n", "-> \n", "input slap op ved IND 7 i celle 99 (efter 0 tal)"},
      {"ADD 0\nGEM 10\nUD 10\nSTOP\n", "-> 1 A=3 @10=4\n", "forkert output: ventede 1, fik 400"},
      {"UD 9\nUD 9\nspin: HOP spin\n", "-> 0 0 0\n",
       "stoppet efter 3 skridt, før grænsen på 10000000: programmet er i en løkke (samme "
       "tilstand hvert 1. skridt); output indtil da: 0 0 (ventede 0 0 0)"},
      {"UD 9\nspin: HOP spin\n", "max-steps 5\n-> 0\n",
       "rigtigt output (0), men programmet stoppede ikke: stoppet efter 2 skridt, før grænsen "
       "på 5: programmet er i en løkke (samme tilstand hvert 1. skridt)"},
      {"UD 9\nspin: HOP spin\n", "max-steps 1\n-> 0\n",
       "rigtigt output (0), men programmet stoppede ikke: stoppet ved grænsen på 1 skridt; "
       "programmet er i en løkke (samme tilstand hvert 1. skridt)"},
      {"UD 9\nHOP 0\n", "max-steps 3\n-> 1\n",
       "stoppet ved grænsen på 3 skridt; ingen løkke påvist inden for grænsen og 1048576 skridt "
       "efter den; output indtil da: 0 0 (ventede 1)"},
      {"IND 9\nUD 9\nl: HOP l\n", "max-steps 1000\n5 6 -> 5\n",
       "stoppet efter 3 skridt, før grænsen på 1000: programmet er i en løkke (samme tilstand "
       "hvert 1. skridt); output indtil da: 5 (ventede 5); 1 tal blev ikke læst"},
  };
  for (const Case& c : cases) {
    const Assembly a = Assemble(c.source);
    ASSERT_TRUE(a.errors.empty()) << c.source;
    const CaseFile file = ParseCases(c.line);
    ASSERT_EQ(file.cases.size(), 1u) << c.line;
    EXPECT_EQ(VerdictText(file.cases[0], JudgeCase(a.state, file.cases[0])), c.text) << c.source;
  }
}

TEST(LoopCheck, ARestartAfterOutputForgetsTheRoundsBeforeIt) {
  // Steps without output, one output, then a jump to itself: the loop after the output is one
  // step long and found at the first repetition, whatever came before the output.
  struct Case {
    const char* source;
    // Steps from one state to the same state again.
    uint64_t period;
    uint64_t steps;  // when the loop check ends the run
  };
  // Five TOM and one UD make 6 steps, and the first HOP repeats the state: 7. The last row has 4
  // steps before its loop of two. Brent's method moves its kept state forward after the first
  // step, so the match comes after three steps in the loop, not two: 4 + 3 = 7.
  const std::vector<Case> cases = {
      {"UD 9\nspin: HOP spin\n", 1, 2},
      {"TOM\nTOM\nTOM\nTOM\nTOM\nUD 9\nspin: HOP spin\n", 1, 7},
      {"TOM\nTOM\nTOM\nTOM\nTOM\nTOM\nTOM\nTOM\nTOM\nUD 9\nspin: HOP spin\n", 1, 11},
      {"TOM\nTOM\nTOM\nUD 9\nb: TOM\nHOP b\n", 2, 7},
  };
  for (const Case& c : cases) {
    const Assembly a = Assemble(c.source);
    ASSERT_TRUE(a.errors.empty()) << c.source;
    // The run changes the state in place, so it gets a copy.
    MachineState state = a.state;
    SilentIo io;
    const WatchedRun run = RunWatchingForLoops(state, io, 1000000, 1000);
    EXPECT_EQ(run.loop.check, LoopCheck::Loop) << c.source;
    EXPECT_EQ(run.loop.period, c.period) << c.source;
    EXPECT_EQ(run.run.steps, c.steps) << c.source;
  }
  // The watch itself: started again at a state after six others, it counts from there.
  MachineState start;
  BrentWatch watch(start);
  // Six states that differ from the start and from one another, so none may be taken for a
  // repetition.
  for (int a = 1; a <= 6; ++a) {
    MachineState differs;
    differs.A = a;
    EXPECT_FALSE(watch.Repeats(differs));
  }
  // Must both replace the kept state and set the count back: had the count gone on from the six
  // states before, the period below would not be 1.
  watch.Restart(start);
  EXPECT_TRUE(watch.Repeats(start));
  EXPECT_EQ(watch.Period(), 1u);
}

TEST(LoopCheck, TheWholeMemoryCountsNotOnlyAAndP) {
  // A and P come back every round, a cell counts on: no loop within the budget.
  const Assembly counts =
      Assemble("a: HENT c\nADD one\nGEM c\nHENT zero\nHOP a\nc: 0\none: 1\nzero: 0\n");
  ASSERT_TRUE(counts.errors.empty());
  EXPECT_EQ(FindLoop(counts.state, 1000).check, LoopCheck::NoLoopFound);
  // Adding zero leaves c as it is, so the whole state returns after the five instructions of one
  // round.
  const Assembly same = Assemble("a: HENT c\nADD zero\nGEM c\nHENT zero\nHOP a\nc: 0\nzero: 0\n");
  ASSERT_TRUE(same.errors.empty());
  const LoopFinding f = FindLoop(same.state, 1000);
  EXPECT_EQ(f.check, LoopCheck::Loop);
  EXPECT_EQ(f.period, 5u);
}

TEST(InputList, NumbersSeparatedByCommasOrBlanksEachStrict) {
  struct Case {
    const char* text;
    std::vector<int16_t> values;
    const char* problem;  // "" when the list is read
  };
  // Blanks around a comma belong to it, but every comma needs a number on both sides: "3," is
  // refused, while "3,\n4\r" is read. A text that is empty or all blanks is a valid list of no
  // numbers. After an error the list is empty, even when the first numbers were good.
  const std::vector<Case> cases = {
      {"3,4,-5", {3, 4, -5}, ""},
      {"3 4 -5", {3, 4, -5}, ""},
      {" 3 ,\t4 ", {3, 4}, ""},
      {"3 4,5", {3, 4, 5}, ""},
      // Line ends are blanks too (a list pasted from a file or written with $'...').
      {"3\n4", {3, 4}, ""},
      {"3\r\n4\n", {3, 4}, ""},
      {"3,\n4\r", {3, 4}, ""},
      {"\n", {}, ""},
      {"3\n,\n", {}, "\"\" er ikke et helt tal -9999..9999 (et tal mangler ved et komma)"},
      {"+7,-0,0042", {7, 0, 42}, ""},
      {"", {}, ""},
      {"  ", {}, ""},
      {"3,,4", {}, "\"\" er ikke et helt tal -9999..9999 (et tal mangler ved et komma)"},
      {"3,", {}, "\"\" er ikke et helt tal -9999..9999 (et tal mangler ved et komma)"},
      {",", {}, "\"\" er ikke et helt tal -9999..9999 (et tal mangler ved et komma)"},
      {"3-4", {}, "\"3-4\" er ikke et helt tal -9999..9999"},
      {"1 -", {}, "\"-\" er ikke et helt tal -9999..9999"},
      {"12345", {}, "\"12345\" ligger uden for -9999..9999"},
      {"3\xC2\xA0"
       "4",
       {},
       "\"3<U+00A0>4\" er ikke et helt tal -9999..9999"},
  };
  for (const Case& c : cases) {
    const cli::InputList list = cli::ParseInputList(c.text);
    // ok and problem have to agree: a list counts as read exactly when there is no problem text.
    EXPECT_EQ(list.ok, std::string(c.problem).empty()) << c.text;
    EXPECT_EQ(list.values, c.values) << c.text;
    EXPECT_EQ(list.problem, c.problem) << c.text;
  }
}

// A grader that reads nothing: each program passes one case, after a while (long enough for
// the calling thread to start the others, as it does for a class that takes it some time).
cli::ProgramReport Passes(const cli::ProgramToGrade& program, const std::vector<TestCase>&) {
  std::this_thread::sleep_for(std::chrono::microseconds(50));
  cli::ProgramReport report;
  // The name is carried over so that the test can tell whether each report ended up in its
  // program's place.
  report.name = program.name;
  report.passed = 1;
  report.results.resize(1);
  return report;
}

// Set before GradeAll is called and only read while it runs, so the threads need no lock for it.
std::thread::id mainThread;

// A grader that cannot allocate on any thread but the calling one.
cli::ProgramReport FailsOffTheMainThread(const cli::ProgramToGrade& program,
                                         const std::vector<TestCase>& cases) {
  // An exception that leaves a thread's function ends the whole process, so GradeAll has to catch
  // this on the thread itself.
  if (std::this_thread::get_id() != mainThread) throw std::bad_alloc();
  return Passes(program, cases);
}

// A grader that cannot allocate for one program anywhere.
cli::ProgramReport FailsForOne(const cli::ProgramToGrade& program,
                               const std::vector<TestCase>& cases) {
  // Fails on the calling thread too, so trying the program again there cannot help.
  if (program.name == "P3") throw std::bad_alloc();
  return Passes(program, cases);
}

TEST(GradeAll, AThreadThatCannotAllocateLeavesAWholeReport) {
  mainThread = std::this_thread::get_id();
  std::vector<cli::ProgramToGrade> programs;
  for (int i = 0; i < 200; ++i) programs.push_back({"P" + std::to_string(i)});
  const std::vector<TestCase> cases(1);
  // The outcome must not depend on the number of jobs, be it one or many.
  for (unsigned jobs : {1u, 4u, 64u}) {
    const std::vector<cli::ProgramReport> reports =
        cli::GradeAll(programs, cases, jobs, FailsOffTheMainThread);
    ASSERT_EQ(reports.size(), programs.size());
    for (size_t i = 0; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].name, programs[i].name) << jobs;
      // No program may be lost or marked as failed because a thread gave up; its grading has to be
      // done where memory can be had.
      EXPECT_EQ(reports[i].status, cli::ProgramStatus::Graded) << jobs;
      EXPECT_EQ(reports[i].passed, 1) << jobs;
    }
    const std::vector<cli::ProgramReport> one = cli::GradeAll(programs, cases, jobs, FailsForOne);
    ASSERT_EQ(one.size(), programs.size());
    for (size_t i = 0; i < one.size(); ++i) {
      // Holds for P3 as well, whose grader threw before it made a report, so GradeAll must fill in
      // the name itself.
      EXPECT_EQ(one[i].name, programs[i].name) << jobs;
      // Only the program whose grading failed is marked; its neighbours keep their results.
      EXPECT_EQ(one[i].status,
                i == 3 ? cli::ProgramStatus::GradingFailed : cli::ProgramStatus::Graded)
          << jobs << " " << i;
    }
    EXPECT_EQ(one[3].problem, "kunne ikke bedømmes: for lidt hukommelse");
    EXPECT_EQ(one[3].passed, 0);
  }
}

TEST(ReportFields, NamesStayApartAndCellsAreNoFormulas) {
  struct Name {
    std::string bytes;
    std::string shown;
  };
  // A byte that is not valid UTF-8 is written as \x and two hex digits, and a real backslash is
  // doubled. That keeps a name holding the byte ff apart from one spelled with the four characters
  // \xff. Control characters are escaped too, even c2 9b, which is valid UTF-8, whereas the ø in
  // "søren" stays.
  const std::vector<Name> names = {
      {"a\xff.KVR", "a\\xff.KVR"},       {"a\xfe.KVR", "a\\xfe.KVR"},
      {"a\\xff.KVR", "a\\\\xff.KVR"},    {"søren.kvs", "søren.kvs"},
      {"tab\t.KVR", "tab\\x09.KVR"},     {"c1\xc2\x9b.KVR", "c1\\xc2\\x9b.KVR"},
      {"half\xc3.KVR", "half\\xc3.KVR"}, {"x\\.KVR", "x\\\\.KVR"},
  };
  for (const Name& n : names) EXPECT_EQ(cli::ReportName(n.bytes), n.shown) << n.bytes;
  struct Field {
    const char* text;
    const char* field;
  };
  // Each field is put in quotes, with quotes inside it doubled. A spreadsheet may take a cell that
  // begins with =, +, - or @ for a formula, so such a text gets an apostrophe in front, as does
  // one that begins with a tab. Only the first character decides: "a=b" is left alone.
  const std::vector<Field> fields = {
      {"plain", "\"plain\""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "\"'+1\""},
      {"-1+2", "\"'-1+2\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\tx", "\"'\tx\""},
      {"a=b", "\"a=b\""},
      {"", "\"\""},
  };
  for (const Field& f : fields) EXPECT_EQ(cli::CsvField(f.text), f.field) << f.text;
}

}  // namespace
}  // namespace kviro::test
