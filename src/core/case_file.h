// Test cases for grading programs: reading a case file and judging one program against it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/assembler.h"
#include "core/machine_state.h"

namespace kviro {

constexpr uint64_t kDefaultCaseSteps = 10'000'000;

// One line of a case file: inputs, expected outputs, and the step limit in force there.
struct TestCase {
  int line = 0;
  std::vector<int16_t> inputs;
  std::vector<int32_t> expected;
  bool divisionExpected = false;  // "DIVISION MED 0" closes the expected outputs
  uint64_t maxSteps = kDefaultCaseSteps;
};

struct CaseFile {
  std::vector<TestCase> cases;
  std::vector<SourceError> errors;  // lines that are not cases, comments or max-steps
};

// Reads a case file's text (a leading byte order mark is skipped).
CaseFile ParseCases(std::string_view text);

// How a case went.
enum class Verdict {
  Passed,
  WrongOutput,
  InputRanOut,
  InputLeftOver,
  UnexpectedDivision,
  StepLimit,
};

struct CaseResult {
  int line = 0;
  Verdict verdict = Verdict::Passed;
  std::vector<int16_t> actual;  // the outputs, at most a few beyond the expected ones
  bool actualCut = false;       // the program wrote more than `actual` holds
  bool division = false;        // the run ended with a division by zero
  int inputsLeft = 0;
  int inputCell = 0;  // the cell of the IND that found no input
  uint64_t maxSteps = 0;
  uint64_t stepsRun = 0;  // for StepLimit: less than maxSteps when the loop was found on the way
  bool loop = false;      // for StepLimit: the program is provably in a loop
  uint64_t loopPeriod = 0;
};

// Runs one case on a fresh copy of the program.
CaseResult JudgeCase(const MachineState& program, const TestCase& testCase);

// The Danish sentence for a failed case (without its line number).
std::string VerdictText(const TestCase& testCase, const CaseResult& result);

// The short English code of a verdict for the JSON report ("wrong-output", ...).
const char* VerdictCode(Verdict verdict);

}  // namespace kviro
