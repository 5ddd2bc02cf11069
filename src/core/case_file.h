// Test cases for grading programs: reading a case file and judging one program against it.
//
// A case file holds one case a line, "INPUTS -> EXPECTED", where the inputs are the numbers IND
// reads in order and the expected items are the outputs UD must write in order, optionally
// closed by "DIVISION MED 0". On either side "A=N" and "@C=N" name the accumulator and cell C:
// before the arrow they are set before the run, after it they are checked after the run. A case
// may start with "hidden" (a report for students shows only whether it passed). Lines of their
// own set what holds for the cases below them: "max-steps N" the step limit, "points N" the
// points of each, "forbid MNEMONIC..." the instructions a run must not execute. "#" and ";"
// start a comment; a case's comment is its name. Every number is a whole number in
// -9999..9999 (an address 0..99); anything else is an error at its line and column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/assembler.h"
#include "core/machine_state.h"
#include "core/run_loop.h"

namespace kviro {

constexpr uint64_t kDefaultCaseSteps = 10'000'000;
constexpr int kMostPoints = 1000;  // the points of one case at most

// What a strictly read whole number came to.
enum class WholeNumberResult {
  Ok,
  NotANumber,  // empty, a sign alone, or any character but one sign and digits
  OutOfRange,  // a sign and digits, but beyond -9999..9999
};

struct WholeNumber {
  int16_t value = 0;
  WholeNumberResult result = WholeNumberResult::NotANumber;
};

// Reads a whole text as a value -9999..9999: an optional "+" or "-" and digits, nothing else
// ("+7", "-12", "0042"; not "3-4", "-", "12345").
WholeNumber ReadWholeNumber(std::string_view text);

// A cell and a value: set before a run, or expected after it.
struct CellValue {
  int cell = 0;
  int16_t value = 0;
};

// One line of a case file: inputs, expected outputs, the state set before and checked after
// the run, and the step limit in force there.
struct TestCase {
  int line = 0;
  std::string name;     // its comment, else "linje L" in the language chosen
  bool named = false;   // a comment gives its name
  bool hidden = false;  // a report for students shows only whether it passed
  int points = 1;
  OpcodeSet forbidden = 0;  // instructions the run must not execute
  std::vector<int16_t> inputs;
  std::vector<int32_t> expected;
  bool divisionExpected = false;  // "DIVISION MED 0" closes the expected outputs
  bool setA = false;
  int16_t startA = 0;
  std::vector<CellValue> startCells;  // in the order written
  bool checkA = false;
  int16_t endA = 0;
  std::vector<CellValue> endCells;  // in the order written
  uint64_t maxSteps = kDefaultCaseSteps;
};

struct CaseFile {
  std::vector<TestCase> cases;
  std::vector<SourceError> errors;  // lines that are not cases, comments or max-steps
};

// The words after a step limit above kMostSteps: "er over grænsen på 1000000000 skridt".
std::string StepLimitTooLarge();

// Reads a case file's text (one leading byte order mark is skipped). A step limit is at most
// kMostSteps.
CaseFile ParseCases(std::string_view text);

// The name of a case without a comment, by its line in the language chosen: "linje 3".
std::string CaseLineName(int line);

// How a case went. Judged in this order: no forbidden instruction executed, the run must end by
// itself (input ran out, step limit), then no unexpected division, the outputs, the checked
// cells and A, and all input read.
enum class Verdict {
  Passed,
  WrongOutput,
  WrongState,  // the outputs were right, a checked cell or A was not
  InputRanOut,
  InputLeftOver,
  UnexpectedDivision,
  StepLimit,
  RightOutputNoStop,  // at the step limit, with the expected outputs and state, but no end
  ForbiddenInstruction,
};

struct CaseResult {
  int line = 0;
  Verdict verdict = Verdict::Passed;
  std::vector<int16_t> actual;  // the outputs, at most a few beyond the expected ones
  bool actualCut = false;       // the program wrote more than `actual` holds
  bool division = false;        // the run ended with a division by zero
  int inputsLeft = 0;
  int inputCell = 0;   // the operand of the IND that found no input
  int inputAt = 0;     // the cell holding that IND
  uint64_t steps = 0;  // instructions executed (less than maxSteps when a loop ended it early)
  uint64_t maxSteps = 0;
  bool loop = false;  // for a run that did not end: the program is provably in a loop
  uint64_t loopPeriod = 0;
  int32_t endA = 0;               // A when the run ended (or at the limit)
  std::vector<int16_t> endCells;  // the checked cells then, as endCells of the case
  int forbiddenCell = 0;          // for ForbiddenInstruction: where it was, and its opcode
  int forbiddenOpcode = 0;
};

// Runs one case on a fresh copy of the program.
CaseResult JudgeCase(const MachineState& program, const TestCase& testCase);

// The Danish sentence for a case's verdict (without its line number).
std::string VerdictText(const TestCase& testCase, const CaseResult& result);

// The short English code of a verdict for the JSON and CSV reports ("wrong-output", ...).
const char* VerdictCode(Verdict verdict);

}  // namespace kviro
