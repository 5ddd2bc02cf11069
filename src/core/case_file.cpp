#include "core/case_file.h"

#include "core/entered_number.h"
#include "core/run_loop.h"
#include "core/value_formats.h"

namespace kviro {

namespace {

constexpr size_t kOutputsBeyondExpected = 16;   // outputs kept past the expected ones
constexpr uint64_t kLoopSearchSteps = 1 << 20;  // steps the loop check may take after the limit
constexpr size_t kOutputsShown = 20;            // outputs shown in a verdict line
constexpr size_t kExpectedDigits = 4;           // a longer expected output is out of range

// A blank-separated token of a line with its 1-based column.
struct Word {
  std::string_view text;
  int column;
};

// The blank-separated tokens of a text, columns counted from `first`.
std::vector<Word> Words(std::string_view text, int first) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r') ++end;
    words.push_back({text.substr(i, end - i), first + static_cast<int>(i)});
    i = end;
  }
  return words;
}

// The Io of one case: the case's inputs, and the outputs gathered for comparison.
struct CaseIo {
  CaseIo(const std::vector<int16_t>& caseInputs, size_t most) : inputs(caseInputs), keep(most) {}
  const std::vector<int16_t>& inputs;
  size_t keep;  // outputs kept at most
  size_t next = 0;
  std::vector<int16_t> outputs;
  bool cut = false;
  bool division = false;
  int inputCell = 0;
  bool ReadInput(MachineState& state, int cell) {
    inputCell = cell;
    if (next >= inputs.size()) return false;
    state.memory[cell] = inputs[next++];
    return true;
  }
  void WriteOutput(MachineState&, int16_t value) {
    if (outputs.size() < keep) {
      outputs.push_back(value);
    } else {
      cut = true;
    }
  }
  void DivisionByZero(MachineState&) { division = true; }
  void CellChanged(MachineState&, int) {}
};

// Outputs as a verdict line shows them: blank-separated, then "DIVISION MED 0" when it ended so.
template <typename T>
std::string OutputsText(const std::vector<T>& values, bool division, bool cut) {
  std::string text;
  for (size_t i = 0; i < values.size() && i < kOutputsShown; ++i) {
    if (!text.empty()) text += ' ';
    text += std::to_string(values[i]);
  }
  if (cut || values.size() > kOutputsShown) text += text.empty() ? "..." : " ...";
  if (division) text += text.empty() ? "DIVISION MED 0" : " DIVISION MED 0";
  if (text.empty()) text = "intet";
  return text;
}

}  // namespace

CaseFile ParseCases(std::string_view text) {
  CaseFile file;
  uint64_t maxSteps = kDefaultCaseSteps;
  int number = 0;
  size_t start = SkipByteOrderMark(text);
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<Word> all = Words(line, 1);
    if (all.empty()) continue;
    if (all[0].text == "max-steps") {
      if (all.size() != 2) {
        file.errors.push_back({number, all[0].column, "\"max-steps\" skal følges af ét antal"});
        continue;
      }
      const StepCount count = ParseStepCount(all[1].text);
      if (!count.ok) {
        file.errors.push_back({number, all[1].column,
                               "\"" + std::string(all[1].text) + "\" er ikke et antal skridt"});
        continue;
      }
      maxSteps = count.value;
      continue;
    }
    const size_t arrow = line.find("->");
    if (arrow == std::string_view::npos) {
      file.errors.push_back({number, all[0].column, "mangler \"->\" mellem input og output"});
      continue;
    }
    TestCase c;
    c.line = number;
    c.maxSteps = maxSteps;
    bool bad = false;
    for (const Word& w : Words(line.substr(0, arrow), 1)) {
      const ProgramInput in = ProgramInputValue(w.text);
      if (!in.ok) {
        file.errors.push_back(
            {number, w.column,
             "input \"" + std::string(w.text) + "\" er ikke et helt tal -9999..9999"});
        bad = true;
        continue;
      }
      c.inputs.push_back(in.value);
    }
    std::vector<Word> out = Words(line.substr(arrow + 2), static_cast<int>(arrow) + 3);
    // A division by zero ends the program: nothing can be expected after it.
    for (size_t i = 0; i + 2 < out.size(); ++i) {
      if (out[i].text != "DIVISION" || out[i + 1].text != "MED" || out[i + 2].text != "0") continue;
      if (i + 3 == out.size()) {
        c.divisionExpected = true;
        out.resize(i);
      } else {
        file.errors.push_back(
            {number, out[i].column, "\"DIVISION MED 0\" skal stå sidst blandt de ventede output"});
        bad = true;
        out.clear();
      }
      break;
    }
    for (const Word& w : out) {
      const DecimalNumber v = ReadDecimal(w.text, kExpectedDigits, true);
      if (v.result == DecimalResult::NotANumber) {
        file.errors.push_back(
            {number, w.column, "forventet output \"" + std::string(w.text) + "\" er ikke et tal"});
        bad = true;
        continue;
      }
      if (v.result == DecimalResult::TooLong || v.magnitude > kWordMax) {
        file.errors.push_back({number, w.column,
                               "forventet output \"" + std::string(w.text) +
                                   "\" ligger uden for -9999..9999 og kan aldrig komme"});
        bad = true;
        continue;
      }
      const auto magnitude = static_cast<int32_t>(v.magnitude);
      c.expected.push_back(v.negative ? -magnitude : magnitude);
    }
    if (!bad) file.cases.push_back(c);
  }
  return file;
}

CaseResult JudgeCase(const MachineState& program, const TestCase& testCase) {
  MachineState state = program;
  CaseIo io(testCase.inputs, testCase.expected.size() + kOutputsBeyondExpected);
  const WatchedRun watched = RunWatchingForLoops(state, io, testCase.maxSteps, kLoopSearchSteps);
  const RunResult& run = watched.run;
  CaseResult result;
  result.line = testCase.line;
  result.actual = io.outputs;
  result.actualCut = io.cut;
  result.division = io.division;
  result.inputsLeft = static_cast<int>(testCase.inputs.size() - io.next);
  result.inputCell = io.inputCell;
  result.maxSteps = testCase.maxSteps;
  switch (run.end) {
    case RunEnd::InputRanOut:
      result.verdict = Verdict::InputRanOut;
      return result;
    case RunEnd::StepLimit: {
      result.verdict = Verdict::StepLimit;
      result.loop = watched.loop.check == LoopCheck::Loop;
      result.loopPeriod = watched.loop.period;
      result.stepsRun = run.steps;
      return result;
    }
    case RunEnd::DivisionByZero:
    case RunEnd::Stopped:
      break;
  }
  if (result.division && !testCase.divisionExpected) {
    result.verdict = Verdict::UnexpectedDivision;
    return result;
  }
  bool same = !io.cut && io.outputs.size() == testCase.expected.size() &&
              result.division == testCase.divisionExpected;
  for (size_t i = 0; same && i < io.outputs.size(); ++i) {
    same = io.outputs[i] == testCase.expected[i];
  }
  if (!same) {
    result.verdict = Verdict::WrongOutput;
    return result;
  }
  if (result.inputsLeft > 0) {
    result.verdict = Verdict::InputLeftOver;
    return result;
  }
  result.verdict = Verdict::Passed;
  return result;
}

std::string VerdictText(const TestCase& testCase, const CaseResult& result) {
  switch (result.verdict) {
    case Verdict::Passed:
      return "bestået";
    case Verdict::WrongOutput:
      return "forkert output: ventede " +
             OutputsText(testCase.expected, testCase.divisionExpected, false) + ", fik " +
             OutputsText(result.actual, result.division, result.actualCut);
    case Verdict::InputRanOut:
      return "input slap op ved IND i celle " + std::to_string(result.inputCell) + " (efter " +
             std::to_string(testCase.inputs.size()) + " tal)";
    case Verdict::InputLeftOver:
      return "for meget input: " + std::to_string(result.inputsLeft) + " tal blev ikke læst";
    case Verdict::UnexpectedDivision:
      return "division med 0, som ikke var ventet (output før: " +
             OutputsText(result.actual, false, result.actualCut) + ")";
    case Verdict::StepLimit: {
      const std::string limit = std::to_string(result.maxSteps);
      if (!result.loop) return "stoppet ved grænsen på " + limit + " skridt; ingen løkke fundet";
      const std::string loop = "programmet er i en løkke (samme tilstand hvert " +
                               std::to_string(result.loopPeriod) + ". skridt)";
      if (result.stepsRun < result.maxSteps) {
        return "stoppet efter " + std::to_string(result.stepsRun) + " skridt, før grænsen på " +
               limit + ": " + loop;
      }
      return "stoppet ved grænsen på " + limit + " skridt; " + loop;
    }
  }
  return "";
}

const char* VerdictCode(Verdict verdict) {
  switch (verdict) {
    case Verdict::Passed:
      return "passed";
    case Verdict::WrongOutput:
      return "wrong-output";
    case Verdict::InputRanOut:
      return "input-ran-out";
    case Verdict::InputLeftOver:
      return "input-left-over";
    case Verdict::UnexpectedDivision:
      return "division-by-zero";
    case Verdict::StepLimit:
      return "step-limit";
  }
  return "";
}

}  // namespace kviro
