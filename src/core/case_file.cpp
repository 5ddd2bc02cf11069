#include "core/case_file.h"

#include <algorithm>
#include <cstdio>

#include "core/run_loop.h"
#include "core/texts.h"
#include "core/value_formats.h"
#include "platform/cp865.h"

namespace kviro {

namespace {

constexpr size_t kOutputsBeyondExpected = 16;  // outputs kept past the expected ones
constexpr size_t kOutputsShown = 20;           // outputs shown in a verdict line
constexpr size_t kValueDigits = 4;             // a longer value is out of range
constexpr size_t kAddressDigits = 2;           // a cell's address, 0..99
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// A blank-separated token of a line: its text, its byte offset and its 1-based column (in
// characters).
struct Word {
  std::string_view text;
  size_t offset;
  int column;
};

// Whether a byte separates the tokens of a line.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The 1-based column, in characters, of a byte offset of a line.
int ColumnAt(std::string_view line, size_t offset) {
  int column = 1;
  for (size_t k = 0; k < offset; ++k) {
    if ((static_cast<unsigned char>(line[k]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

// The blank-separated tokens of line[from, to), columns counted in characters from the line's
// start.
std::vector<Word> Words(std::string_view line, size_t from, size_t to) {
  int column = ColumnAt(line, from);
  std::vector<Word> words;
  size_t i = from;
  while (i < to) {
    if (IsBlank(line[i])) {
      ++i;
      ++column;
      continue;
    }
    const size_t start = i;
    const int startColumn = column;
    while (i < to && !IsBlank(line[i])) {
      if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
      ++i;
    }
    words.push_back({line.substr(start, i - start), start, startColumn});
  }
  return words;
}

// What one word of a case stands for.
enum class ItemKind { Number, Accumulator, Cell, Bad };

struct Item {
  ItemKind kind = ItemKind::Bad;
  int cell = 0;
  int16_t value = 0;
  std::string error;  // for Bad
};

constexpr char kMinusSign[] = "\xE2\x88\x92";  // U+2212, the minus of a typeset handout

// The hint for a word holding a typeset minus, which looks like "-" but is no sign ("" when
// it holds none).
std::string MinusHint(std::string_view word) {
  if (word.find(kMinusSign) == std::string_view::npos) return "";
  return Tr(" (tegnet − er U+2212, ikke bindestregen -: skriv tallet med -)");
}

// The message for a value after "A=" or "@C=" that is no whole number -9999..9999.
std::string BadValue(std::string_view word) {
  return Fill(Tr("\"%1\": værdien skal være et helt tal -9999..9999"), {VisibleText(word)}) +
         MinusHint(word);
}

// Reads "A=N", "@C=N" or a number; a number's error names it an input or an expected output.
Item ReadItem(std::string_view word, bool expectedOutput) {
  Item item;
  if (word.size() >= 2 && (word[0] == 'A' || word[0] == 'a') && word[1] == '=') {
    const WholeNumber v = ReadWholeNumber(word.substr(2));
    if (v.result != WholeNumberResult::Ok) {
      item.error = BadValue(word);
      return item;
    }
    item.kind = ItemKind::Accumulator;
    item.value = v.value;
    return item;
  }
  if (word[0] == '@') {
    const size_t equals = word.find('=');
    if (equals == std::string_view::npos) {
      item.error = Fill(Tr("\"%1\": en celle skrives @celle=værdi, fx @20=5"), {VisibleText(word)});
      return item;
    }
    const DecimalNumber address = ReadDecimal(word.substr(1, equals - 1), kAddressDigits, false);
    if (address.result != DecimalResult::Ok || address.magnitude >= kMemoryCells) {
      item.error = Fill(Tr("\"%1\": cellen skal være 0..99"), {VisibleText(word)});
      return item;
    }
    const WholeNumber v = ReadWholeNumber(word.substr(equals + 1));
    if (v.result != WholeNumberResult::Ok) {
      item.error = BadValue(word);
      return item;
    }
    item.kind = ItemKind::Cell;
    item.cell = static_cast<int>(address.magnitude);
    item.value = v.value;
    return item;
  }
  const WholeNumber v = ReadWholeNumber(word);
  if (v.result == WholeNumberResult::NotANumber) {
    item.error = Fill(expectedOutput ? Tr("forventet output \"%1\" er ikke et tal")
                                     : Tr("input \"%1\" er ikke et helt tal -9999..9999"),
                      {VisibleText(word)}) +
                 MinusHint(word);
    return item;
  }
  if (v.result == WholeNumberResult::OutOfRange) {
    item.error =
        Fill(expectedOutput
                 ? Tr("forventet output \"%1\" ligger uden for -9999..9999 og kan aldrig komme")
                 : Tr("input \"%1\" ligger uden for -9999..9999"),
             {VisibleText(word)});
    return item;
  }
  item.kind = ItemKind::Number;
  item.value = v.value;
  return item;
}

// The state one side of a case names: A and cells, each at most once.
struct StateItems {
  bool hasA = false;
  int16_t a = 0;
  std::vector<CellValue> cells;
};

// Adds an "A=" or "@C=" item to a side (the side expected after the run, or the one set before
// it); the error for a second one of the same, else "".
std::string AddStateItem(StateItems& side, const Item& item, std::string_view word, bool expected) {
  if (item.kind == ItemKind::Accumulator) {
    if (side.hasA) {
      return Fill(expected ? Tr("\"%1\": A er allerede ventet i tilfældet")
                           : Tr("\"%1\": A er allerede sat i tilfældet"),
                  {VisibleText(word)});
    }
    side.hasA = true;
    side.a = item.value;
    return "";
  }
  for (const CellValue& c : side.cells) {
    if (c.cell == item.cell) {
      return Fill(expected ? Tr("\"%1\": celle %2 er allerede ventet i tilfældet")
                           : Tr("\"%1\": celle %2 er allerede sat i tilfældet"),
                  {VisibleText(word), std::to_string(item.cell)});
    }
  }
  side.cells.push_back({item.cell, item.value});
  return "";
}

// Whether a word is "DIVISION" followed by "MED" and "0".
bool IsDivisionAt(const std::vector<Word>& words, size_t i) {
  return i + 2 < words.size() && words[i].text == "DIVISION" && words[i + 1].text == "MED" &&
         words[i + 2].text == "0";
}

// Whether an item reads a state (A or a cell) rather than an output.
bool IsStateWord(std::string_view word) {
  return word[0] == '@' ||
         (word.size() >= 2 && (word[0] == 'A' || word[0] == 'a') && word[1] == '=');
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
  int inputAt = 0;
  bool ReadInput(MachineState& state, int cell) {
    inputCell = cell;
    // P has moved past the IND already.
    inputAt = (state.P + kMemoryCells - 1) % kMemoryCells;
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
  if (text.empty()) text = Tr("intet");
  return text;
}

// Whether the outputs are exactly those expected, a division by zero included.
bool OutputsRight(const TestCase& c, const CaseResult& r) {
  return !r.actualCut && r.division == c.divisionExpected &&
         std::equal(r.actual.begin(), r.actual.end(), c.expected.begin(), c.expected.end());
}

// Whether every checked cell and A hold what the case expects.
bool StateRight(const TestCase& c, const CaseResult& r) {
  if (c.checkA && r.endA != c.endA) return false;
  for (size_t i = 0; i < c.endCells.size(); ++i) {
    if (r.endCells[i] != c.endCells[i].value) return false;
  }
  return true;
}

// The checked cells and A that differ: "celle 22 ventede 7, fik 8; A ventede 7, fik 0".
std::string StateDifferences(const TestCase& c, const CaseResult& r) {
  std::string text;
  for (size_t i = 0; i < c.endCells.size(); ++i) {
    if (r.endCells[i] == c.endCells[i].value) continue;
    if (!text.empty()) text += "; ";
    text += Fill(Tr("celle %1 ventede %2, fik %3"),
                 {std::to_string(c.endCells[i].cell), std::to_string(c.endCells[i].value),
                  std::to_string(r.endCells[i])});
  }
  if (c.checkA && r.endA != c.endA) {
    if (!text.empty()) text += "; ";
    text += Fill(Tr("A ventede %1, fik %2"), {std::to_string(c.endA), std::to_string(r.endA)});
  }
  return text;
}

// Where a run that did not end stopped, and whether it is in a loop.
std::string LimitText(const CaseResult& r) {
  const std::string limit = std::to_string(r.maxSteps);
  const std::string loop =
      LoopWords({r.loop ? LoopCheck::Loop : LoopCheck::NoLoopFound, r.loopPeriod});
  if (r.loop && r.steps < r.maxSteps) {
    return Fill(TrN("stoppet efter %1 skridt, før grænsen på %2: %3", r.steps),
                {std::to_string(r.steps), limit, loop});
  }
  return Fill(TrN("stoppet ved grænsen på %1 skridt; %2", r.maxSteps), {limit, loop});
}

// Whether a text is one or more digits and nothing else.
bool IsDigitsOnly(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A text without the blanks around it.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The set of instructions a "forbid" line names, or the error at the column of its first
// word that is no mnemonic.
struct ForbiddenRead {
  OpcodeSet set = 0;
  std::string error;
  int column = 0;
};

// Reads the mnemonics after "forbid" (in any letter case); none lifts every ban.
ForbiddenRead ReadForbidden(const std::vector<Word>& words) {
  ForbiddenRead read;
  for (size_t i = 1; i < words.size(); ++i) {
    std::string upper(words[i].text);
    for (char& ch : upper) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    int opcode = -1;
    for (int op = 0; op < kOpcodeCount; ++op) {
      if (upper == MnemonicName(op)) opcode = op;
    }
    if (opcode < 0) {
      read.error = Fill(Tr("\"%1\" er ikke en instruktion (TOM, STOP, HENT, GEM, ADD, SUB, MULT, "
                           "DIV, IND, UD, HOP, HNUL, HNEG)"),
                        {VisibleText(words[i].text)});
      read.column = words[i].column;
      return read;
    }
    read.set = static_cast<OpcodeSet>(read.set | (1u << opcode));
  }
  return read;
}

}  // namespace

std::string StepLimitTooLarge() {
  return Fill(Tr("er over grænsen på %1 skridt"), {std::to_string(kMostSteps)});
}

WholeNumber ReadWholeNumber(std::string_view text) {
  const DecimalNumber v = ReadDecimal(text, kValueDigits, true);
  if (v.result == DecimalResult::NotANumber) return {0, WholeNumberResult::NotANumber};
  if (v.result == DecimalResult::TooLong || v.magnitude > kWordMax) {
    return {0, WholeNumberResult::OutOfRange};
  }
  const auto magnitude = static_cast<int16_t>(v.magnitude);
  return {static_cast<int16_t>(v.negative ? -magnitude : magnitude), WholeNumberResult::Ok};
}

std::string CaseLineName(int line) {
  return Fill(Tr("linje %1"), {std::to_string(line)});
}

CaseFile ParseCases(std::string_view text) {
  CaseFile file;
  uint64_t maxSteps = kDefaultCaseSteps;
  int points = 1;
  OpcodeSet forbidden = 0;
  int number = 0;
  size_t start = SkipByteOrderMark(text);
  while (start < text.size()) {
    // A line ends at LF, CR LF or a CR alone (an old Mac editor's line end).
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
    ++number;
    std::string_view comment;
    const size_t hash = line.find_first_of("#;");
    if (hash != std::string_view::npos) {
      comment = Trimmed(line.substr(hash + 1));
      line = line.substr(0, hash);
    }
    const std::vector<Word> all = Words(line, 0, line.size());
    if (all.empty()) continue;
    // A second byte order mark (an editor that added one to a file that had one) is invisible
    // in any message that quotes it.
    bool mark = false;
    for (const Word& w : all) {
      if (w.text.find(kByteOrderMark) == std::string_view::npos) continue;
      const size_t at = w.offset + w.text.find(kByteOrderMark);
      file.errors.push_back({number, ColumnAt(line, at),
                             Tr("et byte order mark (U+FEFF) her: en fil må kun have ét, "
                                "allerførst; gem den som UTF-8 uden BOM")});
      mark = true;
      break;
    }
    if (mark) continue;
    size_t first = 0;
    const bool hidden = all[0].text == "hidden";
    if (hidden) {
      if (all.size() == 1) {
        file.errors.push_back(
            {number, all[0].column, Tr("\"hidden\" skal følges af et testtilfælde")});
        continue;
      }
      first = 1;
    }
    const std::string_view keyword = all[first].text;
    if (keyword == "max-steps" || keyword == "points" || keyword == "forbid") {
      if (hidden) {
        file.errors.push_back(
            {number, all[0].column, Tr("\"hidden\" kan kun stå foran et testtilfælde")});
        continue;
      }
      if (keyword == "forbid") {
        const ForbiddenRead read = ReadForbidden(all);
        if (!read.error.empty()) {
          file.errors.push_back({number, read.column, read.error});
        } else {
          forbidden = read.set;
        }
        continue;
      }
      if (all.size() != 2) {
        file.errors.push_back({number, all[0].column,
                               keyword == "points" ? Tr("\"points\" skal følges af ét antal point")
                                                   : Tr("\"max-steps\" skal følges af ét antal")});
        continue;
      }
      const StepCount count = ParseStepCount(all[1].text);
      const std::string shown = VisibleText(all[1].text);
      const std::string hint = MinusHint(all[1].text);
      if (keyword == "points") {
        if (!IsDigitsOnly(all[1].text) || !count.ok || count.value > kMostPoints) {
          file.errors.push_back({number, all[1].column,
                                 Fill(Tr("\"%1\" er ikke et antal point 0..%2"),
                                      {shown, std::to_string(kMostPoints)})});
          continue;
        }
        points = static_cast<int>(count.value);
        continue;
      }
      if (IsDigitsOnly(all[1].text) && (!count.ok || count.value > kMostSteps)) {
        file.errors.push_back({number, all[1].column, "\"" + shown + "\" " + StepLimitTooLarge()});
        continue;
      }
      if (!count.ok) {
        file.errors.push_back(
            {number, all[1].column, Fill(Tr("\"%1\" er ikke et antal skridt"), {shown}) + hint});
        continue;
      }
      maxSteps = count.value;
      continue;
    }
    const size_t casesFrom = all[first].offset;
    const size_t arrow = line.find("->", casesFrom);
    if (arrow == std::string_view::npos) {
      file.errors.push_back(
          {number, all[first].column, Tr("mangler \"->\" mellem input og output")});
      continue;
    }
    TestCase c;
    c.line = number;
    c.name = comment.empty() ? CaseLineName(number) : std::string(comment);
    c.named = !comment.empty();
    c.hidden = hidden;
    c.maxSteps = maxSteps;
    c.points = points;
    c.forbidden = forbidden;
    bool bad = false;
    auto error = [&](int column, std::string message) {
      file.errors.push_back({number, column, std::move(message)});
      bad = true;
    };
    StateItems before;
    for (const Word& w : Words(line, casesFrom, arrow)) {
      const Item item = ReadItem(w.text, false);
      if (item.kind == ItemKind::Bad) {
        error(w.column, item.error);
      } else if (item.kind == ItemKind::Number) {
        c.inputs.push_back(item.value);
      } else if (const std::string e = AddStateItem(before, item, w.text, false); !e.empty()) {
        error(w.column, e);
      }
    }
    const std::vector<Word> out = Words(line, arrow + 2, line.size());
    StateItems after;
    for (size_t i = 0; i < out.size(); ++i) {
      const Word& w = out[i];
      if (w.text.find("->") != std::string_view::npos) {
        error(w.column, Tr("mere end én \"->\" i tilfældet"));
        break;
      }
      if (IsDivisionAt(out, i)) {
        // A division by zero ends the program: no output can be expected after it.
        bool outputAfter = c.divisionExpected;
        for (size_t k = i + 3; k < out.size(); ++k) {
          if (!IsStateWord(out[k].text)) outputAfter = true;
        }
        if (outputAfter) {
          error(w.column, Tr("\"DIVISION MED 0\" skal stå sidst blandt de ventede output"));
          break;
        }
        c.divisionExpected = true;
        i += 2;
        continue;
      }
      const Item item = ReadItem(w.text, true);
      if (item.kind == ItemKind::Bad) {
        error(w.column, item.error);
      } else if (item.kind == ItemKind::Number) {
        c.expected.push_back(item.value);
      } else if (const std::string e = AddStateItem(after, item, w.text, true); !e.empty()) {
        error(w.column, e);
      }
    }
    c.setA = before.hasA;
    c.startA = before.a;
    c.startCells = before.cells;
    c.checkA = after.hasA;
    c.endA = after.a;
    c.endCells = after.cells;
    if (!bad) file.cases.push_back(c);
  }
  return file;
}

CaseResult JudgeCase(const MachineState& program, const TestCase& testCase) {
  MachineState state = program;
  if (testCase.setA) state.A = testCase.startA;
  for (const CellValue& c : testCase.startCells) state.memory[c.cell] = c.value;
  CaseIo io(testCase.inputs, testCase.expected.size() + kOutputsBeyondExpected);
  // At the limit A and the cells are those the limit leaves, though a loop ended the run first.
  const WatchedRun watched =
      RunWatchingForLoops(state, io, testCase.maxSteps, kLoopSearchSteps, testCase.forbidden);
  const RunResult& run = watched.run;
  CaseResult result;
  result.line = testCase.line;
  result.actual = io.outputs;
  result.actualCut = io.cut;
  result.division = io.division;
  result.inputsLeft = static_cast<int>(testCase.inputs.size() - io.next);
  result.inputCell = io.inputCell;
  result.inputAt = io.inputAt;
  result.steps = run.steps;
  result.maxSteps = testCase.maxSteps;
  result.endA = state.A;
  for (const CellValue& c : testCase.endCells) result.endCells.push_back(state.memory[c.cell]);
  switch (run.end) {
    case RunEnd::Forbidden:
      result.verdict = Verdict::ForbiddenInstruction;
      result.forbiddenCell = watched.forbiddenCell;
      result.forbiddenOpcode = watched.forbiddenOpcode;
      return result;
    case RunEnd::InputRanOut:
      result.verdict = Verdict::InputRanOut;
      return result;
    case RunEnd::StepLimit:
      result.loop = watched.loop.check == LoopCheck::Loop;
      result.loopPeriod = watched.loop.period;
      // Only the STOP is missing when everything else is right, every input read too.
      result.verdict =
          OutputsRight(testCase, result) && StateRight(testCase, result) && result.inputsLeft == 0
              ? Verdict::RightOutputNoStop
              : Verdict::StepLimit;
      return result;
    case RunEnd::DivisionByZero:
    case RunEnd::Stopped:
      break;
  }
  if (result.division && !testCase.divisionExpected) {
    result.verdict = Verdict::UnexpectedDivision;
  } else if (!OutputsRight(testCase, result)) {
    result.verdict = Verdict::WrongOutput;
  } else if (!StateRight(testCase, result)) {
    result.verdict = Verdict::WrongState;
  } else if (result.inputsLeft > 0) {
    result.verdict = Verdict::InputLeftOver;
  } else {
    result.verdict = Verdict::Passed;
  }
  return result;
}

std::string VerdictText(const TestCase& testCase, const CaseResult& result) {
  const std::string expected = OutputsText(testCase.expected, testCase.divisionExpected, false);
  const std::string actual = OutputsText(result.actual, result.division, result.actualCut);
  switch (result.verdict) {
    case Verdict::Passed:
      return Tr("bestået");
    case Verdict::WrongOutput:
      return Fill(Tr("forkert output: ventede %1, fik %2"), {expected, actual});
    case Verdict::WrongState:
      return Fill(Tr("rigtigt output, men forkert indhold efter kørslen: %1"),
                  {StateDifferences(testCase, result)});
    case Verdict::InputRanOut:
      return Fill(TrN("input slap op ved IND %1 i celle %2 (efter %3 tal)", testCase.inputs.size()),
                  {std::to_string(result.inputCell), std::to_string(result.inputAt),
                   std::to_string(testCase.inputs.size())});
    case Verdict::InputLeftOver:
      return Fill(TrN("for meget input: %1 tal blev ikke læst", result.inputsLeft),
                  {std::to_string(result.inputsLeft)});
    case Verdict::UnexpectedDivision:
      return Fill(Tr("division med 0, som ikke var ventet (output før: %1)"),
                  {OutputsText(result.actual, false, result.actualCut)});
    case Verdict::StepLimit: {
      const std::string state = StateDifferences(testCase, result);
      return Fill(Tr("%1; output indtil da: %2 (ventede %3)"),
                  {LimitText(result), actual, expected}) +
             (state.empty() ? "" : Fill(Tr("; ved grænsen %1"), {state})) +
             (result.inputsLeft > 0 ? Fill(TrN("; %1 tal blev ikke læst", result.inputsLeft),
                                           {std::to_string(result.inputsLeft)})
                                    : "");
    }
    case Verdict::ForbiddenInstruction:
      return Fill(Tr("%1 udført i celle %2, skridt %3"),
                  {MnemonicName(result.forbiddenOpcode), std::to_string(result.forbiddenCell),
                   std::to_string(result.steps)});
    case Verdict::RightOutputNoStop:
      return Fill(Tr("rigtigt output (%1), men programmet stoppede ikke: %2"),
                  {actual, LimitText(result)});
  }
  return "";
}

const char* VerdictCode(Verdict verdict) {
  switch (verdict) {
    case Verdict::Passed:
      return "passed";
    case Verdict::WrongOutput:
      return "wrong-output";
    case Verdict::WrongState:
      return "wrong-state";
    case Verdict::InputRanOut:
      return "input-ran-out";
    case Verdict::InputLeftOver:
      return "input-left-over";
    case Verdict::UnexpectedDivision:
      return "division-by-zero";
    case Verdict::StepLimit:
      return "step-limit";
    case Verdict::RightOutputNoStop:
      return "right-output-no-stop";
    case Verdict::ForbiddenInstruction:
      return "forbidden-instruction";
  }
  return "";
}

}  // namespace kviro
