// Runs the whole program headless: a scripted keyboard feeds key bytes, and the test reads the
// virtual screen wherever the program waits for a key.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "workbench/screen/screen_services.h"

namespace kviro::test {

// A key script: key bytes, checks run where the program waits for the next key, and pauses
// that keep the next key back for a number of "is a key waiting?" polls (for runs).
class KeyScript {
 public:
  // Plain key bytes, given as UTF-8 text (æøå become their code page 865 bytes).
  KeyScript& Type(std::string_view utf8);
  // One raw key byte.
  KeyScript& Key(uint8_t byte);
  // An extended key: the zero prefix and the scan code.
  KeyScript& Ext(uint8_t scan);
  KeyScript& Enter() { return Key(kKeyEnter); }
  KeyScript& Esc() { return Key(kKeyEsc); }
  KeyScript& Space() { return Key(kKeySpace); }
  // Runs a check when the program asks for the next key (at a blocking read or a poll).
  KeyScript& Then(std::function<void()> check);
  // The next key becomes visible only after this many polls of a running program.
  KeyScript& AfterPolls(int polls);

  struct Step {
    enum class Kind { Key, Check, Pause } kind;
    uint8_t key = 0;
    std::function<void()> check;
    int polls = 0;
  };
  std::vector<Step> steps;
};

struct RunOutcome {
  bool ended = false;  // the program ended by itself (quit), rather than running out of keys
  int exitCode = -1;   // when ended
  size_t keysRead = 0;
  uint64_t pollsWithoutKeys = 0;
  std::vector<uint64_t> waits;  // the timed waits of the terminal that ran out
  uint64_t ticks = 0;           // the terminal's chances to render a frame in long loops
};

// Runs the program from start-up with the script, after a SPACE that leaves the title page.
// When the script is used up and the program waits for a key, the run stops there and the
// virtual console shows that moment.
RunOutcome RunScript(const KeyScript& script);

// The same without the key for the title page: the script's first key goes to the title page.
RunOutcome RunScriptFromTitle(const KeyScript& script);

// The device that RunScript installs; tests of single operations may install it themselves.
class ScriptedTerminal : public TerminalDevice {
 public:
  explicit ScriptedTerminal(const KeyScript& script) : script_(script) {}
  uint8_t ReadKeyByte() override;
  bool KeyWaiting() override;
  uint32_t TakeQuietPolls(uint32_t most) override;
  // A clock that only waits move: a timed wait with no key passes its whole time at once.
  uint64_t Microseconds() override { return clock_; }
  bool WaitForKeyOrTime(uint64_t microseconds) override;
  void Tick() override { ++ticks; }
  size_t keysRead = 0;
  uint64_t ticks = 0;  // the chances to render a frame that a long loop gave
  uint64_t pollsWithoutKeys = 0;
  std::vector<uint64_t> waits;  // the timed waits that ran out, in microseconds

 private:
  // Runs the checks and pauses in front of the next key; false when the script is used up.
  bool Advance(bool polling);
  const KeyScript& script_;
  size_t pos_ = 0;
  int pauseLeft_ = 0;
  uint64_t clock_ = 1'000'000;
};

// Thrown by the scripted keyboard to stop the program when the script is used up.
struct ScriptEnded {};

// Sets up console, palette and state as after start-up, without running the menu loop: for
// tests of single screen operations. The terminal gets the script (which may be empty).
void StartWorkbench(const KeyScript& script);

// --- Reading the virtual screen ------------------------------------------------------------

// Row y (1-based) as UTF-8 text, trailing blanks kept.
std::string ScreenRow(int y);
// Columns x1..x2 of row y as UTF-8.
std::string ScreenText(int x1, int x2, int y);
// The colour of a cell as "fg/bg".
std::string CellColour(int x, int y);
// The whole screen: 25 text rows with a colour map beside each, cursor and bells.
std::string DumpScreen();

// The 25 text rows with their colour maps and the colour key, as DumpScreen starts.
std::string DumpScreenCells();

struct ScreenSnapshot {
  ConsoleCell cells[kScreenRows][kScreenColumns];
};
ScreenSnapshot Snapshot();

// Expects two screens to be equal cell by cell; prints both in full when they differ.
::testing::AssertionResult SameScreen(const ScreenSnapshot& expected, const ScreenSnapshot& actual);

// Expects a row to hold a text somewhere; prints the screen when not.
::testing::AssertionResult RowHolds(int row, const std::string& utf8);

// The highlighted item of the menu bar (row 3), read from its reversed cells.
std::string Highlighted();

// The text in the prompt box's input field (row 6, columns 6..40), trailing blanks trimmed.
std::string PromptText();

// A colour pair written as CellColour gives it.
std::string ColourText(ColourPair pair);

// --- Files ------------------------------------------------------------------------------------

// A fresh temporary directory, made current while the test runs and removed afterwards.
class ScratchDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes a file (the bytes as given) under the directory.
  void MakeFile(const std::filesystem::path& name, const std::string& bytes) const;
  std::filesystem::path dir_, previous_;
};

// The contents of a file, or "<missing>".
std::string FileContents(const std::filesystem::path& path);

// A program file's text: A, P and the first cells as given, the rest 0.
std::string ProgramText(int a, int p, const std::vector<int>& cells = {});

// Expects row text (from column x) to read as given; prints the screen when not.
::testing::AssertionResult RowReads(int x, int y, std::string_view utf8);

}  // namespace kviro::test
