// The prompt, list and message boxes over the workbench, their repair on closing, and the two
// key waits.
#include <functional>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "harness.h"
#include "platform/cp865.h"
#include "workbench/machine/program_io.h"
#include "workbench/screen/dialog_boxes.h"
#include "workbench/screen/help_panel.h"
#include "workbench/screen/keyboard.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"

namespace kviro::test {
namespace {

// Repeats a UTF-8 character.
std::string Times(int n, const char* utf8) {
  // The std::string constructor that takes a count repeats a single byte, while a frame character
  // such as "═" takes three bytes in UTF-8.
  std::string out;
  for (int i = 0; i < n; ++i) out += utf8;
  return out;
}

TEST(DialogBoxes, TitlesAreCentredOnTheTopLine) {
  struct Case {
    const char* what;
    std::function<void()> open;
    const char* text;  // as it stands on screen, framing blanks included
    int column, row;   // screen position of its first character
  };
  // A text starts at the box's left column plus half the free width, rounded up, so an odd blank
  // goes to the left. In the 34-column message box the 25-character line leaves 9, hence 6 + 5; in
  // the 40-column prompt box, which starts at column 3, the 15 characters with their blanks leave
  // 25, hence 3 + 13 = 16.
  const Case cases[] = {
      {"prompt title", [] { OpenPromptBox("Save filnavn:"); }, " Save filnavn: ", 16, 5},
      {"message title",
       [] { ShowMessageBox(" FEJL ", "Fil findes ikke", " Tryk på ESC ", "", true); }, " FEJL ",
       6 + 14, 9},
      {"message second line",
       [] {
         ShowMessageBox("", Cp("Filen eksisterer allerede"), " overskrives (j/n)? ", "", false);
       },
       "Filen eksisterer allerede", 6 + 5, 10},
      {"list title", [] { OpenListBox("*.KVR"); }, " *.KVR ", 1 + 19, 7},
  };
  for (const Case& c : cases) {
    StartWorkbench(KeyScript());
    c.open();
    EXPECT_TRUE(RowReads(c.column, c.row, c.text)) << c.what;
  }
}

TEST(DialogBoxes, ListTitleIsInInputFieldColoursBetweenBlanksInListColours) {
  StartWorkbench(KeyScript());
  OpenListBox("*.KVR");
  EXPECT_EQ(CellColour(20, 7), "0/7");
  EXPECT_EQ(CellColour(21, 7), "15/0");
  EXPECT_EQ(CellColour(25, 7), "15/0");
  EXPECT_EQ(CellColour(26, 7), "0/7");
  // The list box leaves its own window active, unlike the prompt box, which goes back to the full
  // screen. Code that draws elsewhere afterwards has to call FullScreen first.
  EXPECT_EQ(Console.windowLeft, 1);
  EXPECT_EQ(Console.windowTop, 7);
  EXPECT_EQ(Console.windowRight, 44);
  EXPECT_EQ(Console.windowBottom, 21);
}

TEST(DialogBoxes, ALongListTitleShowsItsEndInsideTheBox) {
  struct Case {
    const char* what;
    std::string mask;
    std::string shown;  // from box column 3, behind the leading blank
  };
  // The box is 44 columns wide and the title text can use columns 3 to 43, which makes 41
  // characters. A 49-character mask therefore loses its first 8. The 62-character one is first cut
  // to 50, so its file name part is gone and what shows is characters 10 to 50.
  const std::string mask49 = "C:/EN/MEGET/LANG/STI/MANGE/KATALOGER/PROGRAM*.KVR";
  const std::string first50 = "C:/EN/MEGET/LANG/STI/MED/MANGE/KATALOGER/OG/UNDER/";
  const std::vector<Case> cases = {
      {"49 characters: the last 41", mask49, mask49.substr(49 - 41)},
      {"62 characters: cut to 50 like every box text, then the last 41", first50 + "PROGRAM*.KVR",
       first50.substr(50 - 41)},
  };
  for (const Case& c : cases) {
    StartWorkbench(KeyScript());
    OpenListBox(c.mask);
    EXPECT_TRUE(RowReads(2, 7, " " + c.shown)) << c.what;
    EXPECT_TRUE(RowReads(44, 7, " ")) << c.what;  // the box's last column is background only
    EXPECT_TRUE(RowReads(1, 8, " │")) << c.what;  // nothing wrapped onto the next row
    EXPECT_TRUE(RowReads(45, 7, " ")) << c.what;  // nothing outside the box
    EXPECT_EQ(CellColour(45, 7), "7/1") << c.what;
  }
}

TEST(DialogBoxes, MessageBoxWithEmptyTitleAndFootShowsAnUnbrokenDoubleFrame) {
  struct Case {
    bool alarm;
    const char* colours;
  };
  // The alarm flag changes the colours only: the expected text, position and single bell are the
  // same for both cases.
  for (const Case& c : {Case{false, "0/7"}, Case{true, "4/7"}}) {
    StartWorkbench(KeyScript());
    const uint64_t bells = Console.bellCount;
    ShowMessageBox("", Cp("Ønsker du at afslutte"), Cp("KVIRO? (j/n)"), "", c.alarm);
    EXPECT_TRUE(RowReads(6, 9, " ╔" + Times(30, "═") + "╗ "));
    EXPECT_TRUE(RowReads(6, 10, " ║     Ønsker du at afslutte    ║ "));
    EXPECT_TRUE(RowReads(6, 11, " ║         KVIRO? (j/n)         ║ "));
    EXPECT_TRUE(RowReads(6, 12, " ╚" + Times(30, "═") + "╝ "));
    for (int row = 9; row <= 12; ++row) {
      // Columns 6 and 39 are the box's blank outer edges, and column 40 is the first one outside,
      // which must keep the workbench colours.
      EXPECT_EQ(CellColour(6, row), c.colours) << row;
      EXPECT_EQ(CellColour(39, row), c.colours) << row;
      EXPECT_EQ(CellColour(40, row), "7/1") << row;
    }
    EXPECT_EQ(Console.bellCount, bells + 1);
    EXPECT_EQ(Console.windowLeft, 6);
    EXPECT_EQ(Console.windowBottom, 12);
  }
}

// A workbench with values in A, P, the memory and the output panel, with or without the help
// panel, and a marker in the memory panel that only a redraw of the memory panel would remove.
class BoxRepair : public ::testing::TestWithParam<bool> {
 protected:
  // The order matters: the help panel is drawn before the marks so that it cannot wipe them, and
  // the snapshot comes last so that it holds everything a closed box must bring back.
  void SetUp() override {
    StartWorkbench(KeyScript());
    Machine.A = -1234;
    Machine.P = 42;
    Machine.memory[3] = 950;
    RedrawItem(3);
    DrawAccumulatorBox();
    DrawProgramCounterBox();
    ProgramOutput.lines[1] = "7             ";
    ProgramOutput.lines[2] = ">>-12         ";
    ProgramOutput.next = 3;
    DrawOutputPanel();
    if (GetParam()) ShowHelpPanel();
    SetColours(CurrentPalette.WorkArea);
    // Both marks stand to the right of column 44, the last column of the widest box. No box covers
    // them, so they vanish only if a repair redraws more than the area under the box.
    WriteAt(51, 12, "MARK");
    WriteAt(45, 6, "#");
    // Writing the marks changed the colours. The tests expect the Normal colours to be both
    // current and remembered after closing, so they are set as the starting point.
    SetAndRememberColours(CurrentPalette.Normal);
    before_ = Snapshot();
  }
  ScreenSnapshot before_;
};

TEST_P(BoxRepair, ClosingRestoresTheWorkbenchCellByCell) {
  struct Case {
    const char* what;
    std::function<void()> openAndClose;
  };
  const Case cases[] = {
      {"prompt box",
       [] {
         OpenPromptBox("Load filnavn:");
         ClosePromptBox();
       }},
      {"message box",
       [] {
         ShowMessageBox(" FEJL ", "Fil findes ikke", " Tryk på ESC ", "", true);
         CloseMessageBox();
       }},
      {"prompt, list and message box, the message box closed by the list box",
       [] {
         OpenPromptBox("Load filnavn:");
         OpenListBox("*.KVR");
         // The list box has left its window active, so the full screen is restored before the next
         // box opens.
         FullScreen();
         ShowMessageBox(" FEJL ", "Fil findes ikke", " Tryk på ESC ", "", true);
         // The message box covers columns 6 to 39 and rows 9 to 12, wholly inside the list box at
         // columns 1 to 44 and rows 7 to 21. Repairing the list box's area therefore removes the
         // message box as well.
         CloseListBox();
         ClosePromptBox();
       }},
      {"prompt, list and message box, each closed",
       [] {
         OpenPromptBox("Dir filmaske:");
         OpenListBox("*.*");
         FullScreen();
         ShowMessageBox("", "Ingen filer", " Tryk på ESC ", "", false);
         CloseMessageBox();
         CloseListBox();
         ClosePromptBox();
       }},
  };
  for (const Case& c : cases) {
    // The framework has already run SetUp once for the test. Calling it again gives each case a
    // fresh workbench and a fresh snapshot, so damage left by one case does not show up in the
    // next.
    SetUp();
    c.openAndClose();
    EXPECT_TRUE(SameScreen(before_, Snapshot())) << c.what;
    EXPECT_EQ(RememberedColours, CurrentPalette.Normal) << c.what;
    EXPECT_EQ(CurrentColours(), CurrentPalette.Normal) << c.what;
    EXPECT_EQ(Console.windowLeft, 1) << c.what;
    EXPECT_EQ(Console.windowBottom, 25) << c.what;
    // Repairing the screen may redraw the help panel but must not switch it on or off.
    EXPECT_EQ(HelpShown, GetParam()) << c.what;
  }
}

// Bool() runs the test with false and with true, and SetUp reads the value to decide whether the
// help panel is shown.
INSTANTIATE_TEST_SUITE_P(HelpShownOrNot, BoxRepair, ::testing::Bool());

TEST(DialogBoxes, PromptBoxLeavesDialogColoursRememberedAndTheFullScreen) {
  StartWorkbench(KeyScript());
  OpenPromptBox("Ny directory:");
  // The dialog colours stay remembered while the box is open; it is ClosePromptBox that must bring
  // Normal back, as BoxRepair checks.
  EXPECT_EQ(RememberedColours, CurrentPalette.DialogBox);
  EXPECT_EQ(Console.windowLeft, 1);
  EXPECT_EQ(Console.windowRight, 80);
  EXPECT_TRUE(RowReads(3, 6, " │" + std::string(36, ' ') + "│ "));
  EXPECT_TRUE(RowReads(3, 7, " └" + Times(36, "─") + "┘ "));
  EXPECT_EQ(CellColour(42, 6), "0/7");
  EXPECT_EQ(CellColour(43, 6), "7/1");
}

// Runs one key wait over a script and reports what it returned, the bells it rang and the
// key that was left unread after it.
struct WaitResult {
  bool answer = false;
  uint64_t bells = 0;
  uint8_t next = 0;
};

WaitResult RunWait(KeyScript keys, bool yesNo) {
  // The script was passed by value, so the extra key does not change the caller's case. If a wait
  // read one key too many or stopped too early, next would not be 'x'.
  keys.Key('x');  // must still be unread when the wait returns
  StartWorkbench(keys);
  const uint64_t bells = Console.bellCount;
  WaitResult r;
  if (yesNo) {
    r.answer = AskYesNo();
  } else {
    WaitForEsc();
  }
  // Taking the difference leaves out bells counted before the wait began.
  r.bells = Console.bellCount - bells;
  r.next = ReadKey();
  return r;
}

TEST(KeyWaits, AskYesNoTakesOnlyTheYesAndNoLetters) {
  struct Case {
    const char* what;
    KeyScript keys;
    bool answer;
    uint64_t bells;
  };
  // Each refused key rings once, so "aZ0 " gives 4 bells. An extended key also counts as one key,
  // and its code must not be taken for a letter: if it were, Ext('j') would answer yes with no
  // bell, where the case expects no after 2 bells.
  const std::vector<Case> cases = {
      {"J", KeyScript().Type("J"), true, 0},
      {"j", KeyScript().Type("j"), true, 0},
      {"Y", KeyScript().Type("Y"), true, 0},
      {"y", KeyScript().Type("y"), true, 0},
      {"N", KeyScript().Type("N"), false, 0},
      {"n", KeyScript().Type("n"), false, 0},
      {"wrong letters", KeyScript().Type("aZ0 ").Type("j"), true, 4},
      {"Enter and ESC", KeyScript().Enter().Esc().Type("n"), false, 2},
      {"arrows and function keys",
       KeyScript().Ext(kScanUp).Ext(kScanLeft).Ext(kScanF1).Ext(kScanF5).Type("y"), true, 4},
      {"an extended key whose code is a letter", KeyScript().Ext('j').Ext('n').Type("N"), false, 2},
      {"bytes above 127", KeyScript().Key(200).Key(145).Type("J"), true, 2},
  };
  for (const Case& c : cases) {
    const WaitResult r = RunWait(c.keys, true);
    EXPECT_EQ(r.answer, c.answer) << c.what;
    EXPECT_EQ(r.bells, c.bells) << c.what;
    EXPECT_EQ(r.next, 'x') << c.what;
  }
}

TEST(KeyWaits, WaitForEscIgnoresEverythingElseSilently) {
  struct Case {
    const char* what;
    KeyScript keys;
  };
  // In the last case the extended code equals that of ESC. A wait that stopped there would leave
  // the real ESC unread, and next would be 27 instead of 'x'.
  const std::vector<Case> cases = {
      {"ESC at once", KeyScript().Esc()},
      {"letters, digits and Enter", KeyScript().Type("jnJN7 ").Enter().Key(8).Esc()},
      {"extended keys", KeyScript().Ext(kScanUp).Ext(kScanF1).Ext(kScanDelete).Esc()},
      {"an extended key whose code is 27", KeyScript().Ext(27).Esc()},
  };
  for (const Case& c : cases) {
    const WaitResult r = RunWait(c.keys, false);
    EXPECT_EQ(r.bells, 0u) << c.what;
    EXPECT_EQ(r.next, 'x') << c.what;
  }
}

TEST(KeyWaits, TheLastKeyIsTheAnswer) {
  // The arrow comes first so that LastKey has to move on to the accepted key and not stay at the
  // first one read.
  StartWorkbench(KeyScript().Ext(kScanUp).Type("n"));
  AskYesNo();
  EXPECT_EQ(LastKey, 'n');
}

}  // namespace
}  // namespace kviro::test
