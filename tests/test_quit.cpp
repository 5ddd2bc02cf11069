// Quitting through "Afslut" and ESC in the main menu.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/machine_state.h"
#include "harness.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

TEST(Quit, NoReturnsToTheMainMenuWithAfslutHighlighted) {
  struct Case {
    const char* what;
    KeyScript answer;
    uint64_t bells;
  };
  // The question itself rings once. The last case adds one bell each for the up arrow, F1, "x" and
  // Enter, which makes five.
  const Case cases[] = {
      {"n", KeyScript().Type("n"), 1},
      {"N", KeyScript().Type("N"), 1},
      {"wrong keys first", KeyScript().Ext(kScanUp).Ext(kScanF1).Type("x").Enter().Type("n"), 5},
  };
  for (const Case& c : cases) {
    ScreenSnapshot before;
    KeyScript script;
    script.Then([] {
      // These values differ from a fresh machine's, so a restart or reset after the "no" would
      // show up in the comparisons below.
      Machine.A = 77;
      Machine.memory[2] = 1234;
      DrawAccumulatorBox();
      RedrawItem(2);
    });
    // The left arrow puts the highlight on "Afslut" before the snapshot. ESC moves it there as
    // well, so without this step the two screens would differ in the menu bar.
    script.Ext(kScanLeft).Then([&before] { before = Snapshot(); });
    script.Esc().Then([] {
      EXPECT_TRUE(RowReads(36, 1, " AFSLUT "));
      EXPECT_TRUE(RowReads(1, 3, std::string(80, ' ')));
      EXPECT_TRUE(RowReads(6, 10, " ║     Ønsker du at afslutte    ║"));
      EXPECT_TRUE(RowReads(6, 11, " ║         KVIRO? (j/n)         ║"));
    });
    // The case is const and its steps are copied, placing the answer after the step that checks
    // the open question.
    script.steps.insert(script.steps.end(), c.answer.steps.begin(), c.answer.steps.end());
    const RunOutcome outcome = RunScript(script);
    EXPECT_FALSE(outcome.ended) << c.what;
    EXPECT_EQ(Highlighted(), "Afslut") << c.what;
    EXPECT_TRUE(SameScreen(before, Snapshot())) << c.what;
    EXPECT_EQ(Console.bellCount, c.bells) << c.what;
    EXPECT_EQ(Machine.memory[2], 1234) << c.what;
    EXPECT_EQ(RememberedColours, CurrentPalette.Normal) << c.what;
  }
}

// Quitting from a temporary directory with a subdirectory "other".
class QuitYes : public ScratchDirectoryTest {
 protected:
  // The base class has to run first, because the subdirectory is created inside its directory.
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    fs::create_directory(dir_ / "other");
  }
};

TEST_F(QuitYes, EndsWithExitCodeZeroAndUndoesItsChangesToTheHost) {
  for (const char* answer : {"j", "J", "y", "Y"}) {
    // Each pass must start in the directory that quitting is expected to return to.
    fs::current_path(dir_);
    KeyScript script;
    script.Then([this] {
      // Seeing a changed glyph while the program runs gives the later comparison meaning;
      // otherwise it would also pass if no glyph had ever been replaced.
      EXPECT_NE(Console.glyphs[239], OriginalGlyph(239));  // the arrow is installed
      fs::current_path(dir_ / "other");                    // as ChangeDir would leave it
    });
    script.Type("a").Type(answer);
    const RunOutcome outcome = RunScript(script);
    EXPECT_TRUE(outcome.ended) << answer;
    EXPECT_EQ(outcome.exitCode, 0) << answer;
    // The current path comes back with symbolic links resolved, so the expected one is resolved
    // too.
    EXPECT_EQ(fs::current_path(), fs::canonical(dir_)) << answer;
    for (int code = 224; code <= 239; ++code) {
      EXPECT_EQ(Console.glyphs[code], OriginalGlyph(code)) << answer << " code " << code;
    }
    EXPECT_TRUE(Console.cursorVisible) << answer;
    // The message is 15 characters, and 65 blanks fill the row to 80.
    EXPECT_TRUE(RowReads(1, 2, "KVIRO afsluttet" + std::string(65, ' '))) << answer;
    for (int row = 1; row <= 25; ++row) {
      if (row != 2) {
        EXPECT_TRUE(RowReads(1, row, std::string(80, ' '))) << answer << row;
      }
      EXPECT_EQ(CellColour(1, row), "0/7") << row;
      EXPECT_EQ(CellColour(80, row), "0/7") << row;
    }
    EXPECT_EQ(Console.cursorX, 1);
    EXPECT_EQ(Console.cursorY, 5);
  }
}

TEST_F(QuitYes, TheMissingStartDirectoryIsNotReported) {
  KeyScript script;
  script.Then([this] {
    fs::current_path(dir_ / "other");
    // "gone" is never created, so going back to it fails. The program must still end with code 0
    // and its usual closing line.
    StartDirectory = (dir_ / "gone").string();
  });
  script.Esc().Type("y");
  const RunOutcome outcome = RunScript(script);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(RowReads(1, 2, "KVIRO afsluttet"));
}

}  // namespace
}  // namespace kviro::test
