// The help panel: the table of instructions beside the work area, toggled with F1.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "workbench/screen/help_panel.h"
#include "workbench/screen/screen_services.h"

namespace kviro::test {
namespace {

// Judges the panel by the cells it leaves on the screen. The first tests play F1 through the whole
// program with a key script and look at the screen once the script has ended. The later ones start
// the workbench without keys and call the show, clear and toggle functions directly, to see what
// these do to the caller's cursor, colours and window.
TEST(HelpPanel, F1InTheMenuDrawsTheWholePanel) {
  KeyScript script;
  script.Ext(kScanF1);
  RunScript(script);
  const char* const rows[] = {
      "┌──Instruktioner──┐", "│                 │", "│    TOM     0    │", "│    STOP    1    │",
      "│    HENT    2    │", "│    GEM     3    │", "│    ADD     4    │", "│    SUB     5    │",
      "│    MULT    6    │", "│    DIV     7    │", "│    IND     8    │", "│    UD      9    │",
      "│    HOP    10    │", "│    HNUL   11    │", "│    HNEG   12    │", "└─ F1:slet hjælp ─┘",
  };
  for (int i = 0; i < 16; ++i) {
    // The panel fills columns 3 to 21 of rows 6 to 21; around its 19 characters stand two blanks
    // on either side, then the border in column 24.
    EXPECT_TRUE(RowReads(1, 6 + i, std::string("  ") + rows[i] + "  ║"));
    for (int x = 3; x <= 21; ++x) ASSERT_EQ(CellColour(x, 6 + i), "0/7") << x << "," << 6 + i;
    EXPECT_EQ(CellColour(2, 6 + i), "7/0");
    EXPECT_EQ(CellColour(22, 6 + i), "7/0");
  }
  EXPECT_TRUE(HelpShown);
}

TEST(HelpPanel, F1TwiceLeavesTheAreaBlankAsAtStartUp) {
  ScreenSnapshot atStart;
  KeyScript script;
  script.Then([&] { atStart = Snapshot(); }).Ext(kScanF1).Ext(kScanF1);
  RunScript(script);
  EXPECT_TRUE(SameScreen(atStart, Snapshot()));
  EXPECT_FALSE(HelpShown);
}

class HelpPanelCall : public ::testing::Test {
 protected:
  void SetUp() override { StartWorkbench(KeyScript()); }
};

TEST_F(HelpPanelCall, CursorAndRememberedColoursStayWhereTheyWere) {
  struct Case {
    const char* name;
    void (*call)();
  };
  // The cases share one workbench and depend on this order: clear leaves the panel hidden, so the
  // first toggle shows it and the second hides it.
  const Case cases[] = {{"show", ShowHelpPanel},
                        {"clear", ClearHelpPanel},
                        {"toggle on", ToggleHelpPanel},
                        {"toggle off", ToggleHelpPanel}};
  for (const Case& c : cases) {
    SetAndRememberColours(CurrentPalette.OutputPanel);
    SetColours(CurrentPalette.Normal);  // a caller's own colours, which RestoreColours replaces
    GotoXY(33, 17);
    c.call();
    EXPECT_EQ(Console.cursorX, 33) << c.name;
    EXPECT_EQ(Console.cursorY, 17) << c.name;
    EXPECT_EQ(RememberedColours, CurrentPalette.OutputPanel) << c.name;
    // Not the Normal colours in force at the call: a caller with colours of its own must set them
    // again afterwards.
    EXPECT_EQ(CurrentColours(), CurrentPalette.OutputPanel) << c.name;
    EXPECT_EQ(Console.windowLeft, 1) << c.name;
    EXPECT_EQ(Console.windowTop, 1) << c.name;
    EXPECT_EQ(Console.windowRight, 80) << c.name;
    EXPECT_EQ(Console.windowBottom, 25) << c.name;
  }
}

TEST_F(HelpPanelCall, ClearBlanksColumns3To22InNormalColours) {
  // Something in the help area that is not the panel, column 22 included.
  SetColours(CurrentPalette.WorkArea);
  for (int y = 6; y <= 21; ++y) WriteAt(1, y, std::string(23, 'x'));
  ClearHelpPanel();
  for (int y = 6; y <= 21; ++y) {
    // Of the 23 x's those in columns 1, 2 and 23 survive: the cleared strip is 20 wide, one column
    // more than the panel.
    EXPECT_TRUE(RowReads(1, y, "xx" + std::string(20, ' ') + "x"));
    EXPECT_EQ(CellColour(3, y), "7/0");
    EXPECT_EQ(CellColour(22, y), "7/0");
  }
  EXPECT_FALSE(HelpShown);
}

}  // namespace
}  // namespace kviro::test
