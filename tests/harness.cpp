/*
 * Drives the program from a list of scripted steps and turns the virtual console into text that
 * tests can compare. A KeyScript collects keys, checks and pauses; ScriptedTerminal walks through
 * them in order as the program reads or polls, and throws ScriptEnded when a read finds none left.
 * The runners install such a device in the global Terminal, call RunKviro and catch that
 * exception, so the console still holds the last moment for the screen readers. Those share the
 * global Console, so their result depends on the latest run.
 */
#include "harness.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "core/machine_state.h"
#include "platform/cp865.h"
#include "workbench/host/host_services.h"
#include "workbench/screen/dialog_boxes.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/app.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {

namespace {
// A program that keeps polling with nothing left to read is stopped after this many polls.
constexpr uint64_t kMaxPollsWithoutKeys = 200'000'000;
}  // namespace

KeyScript& KeyScript::Type(std::string_view utf8) {
  for (char c : Cp(utf8)) Key(static_cast<uint8_t>(c));
  return *this;
}

KeyScript& KeyScript::Key(uint8_t byte) {
  steps.push_back(Step{Step::Kind::Key, byte, {}, 0});
  return *this;
}

// Adds two separate key steps, so an extended key takes two reads and counts as 2 in keysRead.
KeyScript& KeyScript::Ext(uint8_t scan) {
  return Key(0).Key(scan);
}

// The check is stored and run later, so whatever it captures by reference must still exist when
// the program reaches this step.
KeyScript& KeyScript::Then(std::function<void()> check) {
  steps.push_back(Step{Step::Kind::Check, 0, std::move(check), 0});
  return *this;
}

KeyScript& KeyScript::AfterPolls(int polls) {
  steps.push_back(Step{Step::Kind::Pause, 0, {}, polls});
  return *this;
}

// Leaves pos_ on a key step when it returns true and does not consume it. False while polling
// means either a running pause or a used-up script; callers tell them apart by pos_. Checks at the
// end of a script still run, since they are passed before the end is seen.
bool ScriptedTerminal::Advance(bool polling) {
  while (pos_ < script_.steps.size()) {
    const KeyScript::Step& step = script_.steps[pos_];
    if (step.kind == KeyScript::Step::Kind::Key) return true;
    if (step.kind == KeyScript::Step::Kind::Check) {
      // Step past the check before running it, so that it cannot run a second time if it throws or
      // uses the terminal itself.
      ++pos_;
      step.check();
      continue;
    }
    // A pause: a blocking read ends it at once; polls count it down.
    if (!polling) {
      ++pos_;
      pauseLeft_ = 0;
      continue;
    }
    // Zero means the pause has not begun, so the count is kept one higher than the polls left.
    // With polls = 2 it starts at 3: two polls bring it to 2 and 1 and see no key, the third
    // brings it to 0 and goes on to the next step.
    if (pauseLeft_ == 0) pauseLeft_ = step.polls + 1;
    if (--pauseLeft_ > 0) return false;
    ++pos_;
  }
  return false;
}

uint8_t ScriptedTerminal::ReadKeyByte() {
  if (!Advance(false)) throw ScriptEnded{};
  ++keysRead;
  return script_.steps[pos_++].key;
}

bool ScriptedTerminal::KeyWaiting() {
  if (Advance(true)) return true;
  if (pos_ >= script_.steps.size()) {
    // A program that keeps polling with nothing left to read would never end.
    if (++pollsWithoutKeys > kMaxPollsWithoutKeys) throw ScriptEnded{};
  }
  return false;
}

// Accounts for up to `most` polls in one call, with the same result as that many fruitless
// KeyWaiting calls. It returns 0 in front of a key or a check, which leaves running the check to
// Advance. After the script's end it stops at the poll limit, and the next KeyWaiting then throws.
uint32_t ScriptedTerminal::TakeQuietPolls(uint32_t most) {
  if (pos_ >= script_.steps.size()) {
    const uint64_t left = kMaxPollsWithoutKeys - std::min(pollsWithoutKeys, kMaxPollsWithoutKeys);
    const uint32_t quiet = static_cast<uint32_t>(std::min<uint64_t>(most, left));
    pollsWithoutKeys += quiet;
    return quiet;
  }
  const KeyScript::Step& step = script_.steps[pos_];
  if (step.kind != KeyScript::Step::Kind::Pause) return 0;
  if (pauseLeft_ == 0) pauseLeft_ = step.polls + 1;
  // One is held back so that the next real poll ends the pause. With polls = 5 the count is 6: a
  // request for 10 gives 5 and leaves 1.
  const uint32_t quiet = static_cast<uint32_t>(std::min<int64_t>(most, pauseLeft_ - 1));
  pauseLeft_ -= static_cast<int>(quiet);
  return quiet;
}

// Counts as one poll, so a timed wait also shortens a pause by one.
bool ScriptedTerminal::WaitForKeyOrTime(uint64_t microseconds) {
  if (KeyWaiting()) return true;
  clock_ += microseconds;
  waits.push_back(microseconds);
  return false;
}

RunOutcome RunScript(const KeyScript& script) {
  KeyScript withTitleKey;
  withTitleKey.Space();
  withTitleKey.steps.insert(withTitleKey.steps.end(), script.steps.begin(), script.steps.end());
  RunOutcome outcome = RunScriptFromTitle(withTitleKey);
  // The added SPACE is not the caller's key; nothing is taken off if the run stopped before
  // reading it.
  if (outcome.keysRead > 0) --outcome.keysRead;
  return outcome;
}

RunOutcome RunScriptFromTitle(const KeyScript& script) {
  ScriptedTerminal terminal(script);
  TerminalDevice* previous = Terminal;
  Terminal = &terminal;
  RunOutcome outcome;
  try {
    outcome.exitCode = RunKviro();
    outcome.ended = true;
  } catch (const ScriptEnded&) {
    // The exit code keeps its initial -1 here, as RunKviro never returned.
    outcome.ended = false;
  }
  outcome.keysRead = terminal.keysRead;
  outcome.waits = terminal.waits;
  outcome.ticks = terminal.ticks;
  outcome.pollsWithoutKeys = terminal.pollsWithoutKeys;
  Terminal = previous;
  return outcome;
}

namespace {
// A device holds only a reference to its script, so both are kept on the heap, where growth of the
// vectors does not move them.
std::vector<std::unique_ptr<ScriptedTerminal>> retained;  // devices of StartWorkbench
std::vector<std::unique_ptr<KeyScript>> retainedScripts;
}  // namespace

void StartWorkbench(const KeyScript& script) {
  retainedScripts.push_back(std::make_unique<KeyScript>(script));
  retained.push_back(std::make_unique<ScriptedTerminal>(*retainedScripts.back()));
  Terminal = retained.back().get();
  // Start-up up to the menu loop: the program's own start-up, stopped at its first key wait.
  KeyScript titleKey;
  titleKey.Space();
  ScriptedTerminal quiet(titleKey);
  Terminal = &quiet;
  try {
    RunKviro();
  } catch (const ScriptEnded&) {
  }
  // The start-up device is a local, so Terminal must leave it before the function returns.
  Terminal = retained.back().get();
}

std::string ScreenText(int x1, int x2, int y) {
  std::string out;
  for (int x = x1; x <= x2; ++x) {
    const ConsoleCell& cell = ConsoleCellAt(x, y);
    char32_t ch = Cp865ToUnicode(cell.ch);
    // A cell never written holds 0 and reads as a blank, as in DumpCells.
    if (cell.ch == 0) ch = U' ';
    AppendUtf8(out, ch);
  }
  return out;
}

std::string ScreenRow(int y) {
  return ScreenText(1, kScreenColumns, y);
}

std::string CellColour(int x, int y) {
  const ConsoleCell& cell = ConsoleCellAt(x, y);
  return std::to_string(cell.fg) + "/" + std::to_string(cell.bg);
}

static std::string DumpCells(const ConsoleCell (&cells)[kScreenRows][kScreenColumns]) {
  // Each distinct colour pair gets a letter; the map beside each row shows them per cell.
  std::map<int, char> letters;
  std::ostringstream out;
  std::vector<std::string> maps;
  for (int y = 0; y < kScreenRows; ++y) {
    std::string text, map;
    for (int x = 0; x < kScreenColumns; ++x) {
      const ConsoleCell& c = cells[y][x];
      AppendUtf8(text, c.ch == 0 ? U' ' : Cp865ToUnicode(c.ch));
      // Packs the pair into one number that the colour key unpacks again: 7 on 1 gives 113, and
      // 113 / 16 = 7, 113 % 16 = 1. This needs a background below 16.
      const int key = c.fg * 16 + c.bg;
      auto it = letters.find(key);
      if (it == letters.end()) {
        // Letters go out in order of first appearance and start again at 'a' after 26 pairs.
        const char letter = static_cast<char>('a' + letters.size() % 26);
        it = letters.emplace(key, letter).first;
      }
      map += it->second;
    }
    out << (y + 1 < 10 ? " " : "") << (y + 1) << " |" << text << "| " << map << "\n";
  }
  out << "colours:";
  for (const auto& [key, letter] : letters)
    out << " " << letter << "=" << key / 16 << "/" << key % 16;
  out << "\n";
  return out.str();
}

std::string DumpScreen() {
  std::string s = DumpCells(Console.cells);
  std::ostringstream tail;
  tail << "cursor: column " << Console.cursorX << ", row " << Console.cursorY
       << (Console.cursorVisible ? " (shown)" : " (hidden)") << "; bells: " << Console.bellCount
       << "\n";
  return s + tail.str();
}

std::string DumpScreenCells() {
  return DumpCells(Console.cells);
}

ScreenSnapshot Snapshot() {
  ScreenSnapshot s;
  std::copy(&Console.cells[0][0], &Console.cells[0][0] + kScreenRows * kScreenColumns,
            &s.cells[0][0]);
  return s;
}

::testing::AssertionResult SameScreen(const ScreenSnapshot& expected,
                                      const ScreenSnapshot& actual) {
  for (int y = 0; y < kScreenRows; ++y) {
    for (int x = 0; x < kScreenColumns; ++x) {
      if (!(expected.cells[y][x] == actual.cells[y][x])) {
        return ::testing::AssertionFailure()
               << "screens differ first at column " << x + 1 << ", row " << y + 1 << "\nexpected:\n"
               << DumpCells(expected.cells) << "actual:\n"
               << DumpCells(actual.cells);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult RowReads(int x, int y, std::string_view utf8) {
  const std::string want(utf8);
  // Count characters, not bytes.
  const int length = static_cast<int>(Cp(want).size());
  // The end is clipped to the screen, so a text that would run past the last column fails the
  // comparison instead of reading outside the row.
  const std::string got = ScreenText(x, std::min(kScreenColumns, x + length - 1), y);
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << y << " from column " << x << " reads\n  \""
                                       << got << "\"\nexpected\n  \"" << want << "\"\n"
                                       << DumpScreen();
}

::testing::AssertionResult RowHolds(int row, const std::string& utf8) {
  if (ScreenRow(row).find(utf8) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " lacks \"" << utf8 << "\"\n"
                                       << DumpScreen();
}

// Joins the reversed cells from left to right; the result is empty when the row has none.
std::string Highlighted() {
  std::string text;
  for (int x = 1; x <= kScreenColumns; ++x) {
    if (CellColour(x, 3) == "0/7") text += ScreenText(x, x, 3);
  }
  return text;
}

std::string PromptText() {
  std::string text = ScreenText(6, 40, 6);
  // For a blank field the search gives npos, and npos + 1 wraps to 0, which yields an empty
  // string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string ColourText(ColourPair pair) {
  return std::to_string(pair.fg) + "/" + std::to_string(pair.bg);
}

void ScratchDirectoryTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kviro-XXXXXX").string();
  // mkdtemp replaces the X's in place, hence the writable string.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  // Resolves symbolic links, so that dir_ compares equal to the current path even where the
  // temporary directory is reached through a link.
  dir_ = std::filesystem::canonical(pattern);
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
}

void ScratchDirectoryTest::TearDown() {
  // Leave the directory before deleting it, so the process does not stay in one that is gone.
  std::filesystem::current_path(previous_);
  std::filesystem::remove_all(dir_);
}

void ScratchDirectoryTest::MakeFile(const std::filesystem::path& name,
                                    const std::string& bytes) const {
  std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

std::string FileContents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  // An empty file gives an empty string, distinct from the text for a missing one.
  s << in.rdbuf();
  return s.str();
}

// Writes 100 numbered cells whatever the list's length: {7} gives "0 7", then "1 0" up to "99 0",
// and entries past the hundredth are ignored. Numbers are not range-checked.
std::string ProgramText(int a, int p, const std::vector<int>& cells) {
  std::string text = "KVIRO DECIMAL\r\n" + std::to_string(a) + " " + std::to_string(p) + "\r\n";
  for (int i = 0; i < 100; ++i) {
    const int value = i < static_cast<int>(cells.size()) ? cells[i] : 0;
    text += std::to_string(i) + " " + std::to_string(value) + "\r\n";
  }
  return text;
}

}  // namespace kviro::test
