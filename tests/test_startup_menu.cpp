// Start-up and the menu loop, driven through the whole program.
#include <cstring>
#include <vector>

#include "harness.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {
namespace {

TEST(StartUp, DrawsTitleBarFrameAndMainMenu) {
  KeyScript script;
  RunScript(script);
  EXPECT_TRUE(RowReads(1, 1, "KVIRO"));
  EXPECT_TRUE(RowReads(74, 1, "DECIMAL"));
  EXPECT_TRUE(RowReads(35, 1, " HOVEDMENU "));
  EXPECT_EQ(CellColour(35, 1), "15/0");
  EXPECT_EQ(CellColour(34, 1), "7/4");
  EXPECT_EQ(CellColour(1, 1), "7/4");
  EXPECT_TRUE(RowReads(
      1, 3, "Edit        Run       Steprun       Nulstil       File       Print        Afslut"));
  EXPECT_EQ(CellColour(1, 3), "0/7");
  EXPECT_EQ(CellColour(5, 3), "7/0");
  EXPECT_EQ(CellColour(13, 3), "7/0");
  EXPECT_TRUE(RowReads(1, 5, std::string("═══════════════════════╦") + "════════"));
  EXPECT_TRUE(RowReads(24, 6, "║"));
  EXPECT_TRUE(RowReads(24, 21, "║"));
  EXPECT_TRUE(RowReads(24, 22, "╩"));
  // The work area starts right of the divider in column 24 and reaches column 80. Column 23
  // belongs to the left side, which keeps the normal colours.
  EXPECT_EQ(CellColour(25, 6), "7/1");
  EXPECT_EQ(CellColour(80, 21), "7/1");
  EXPECT_EQ(CellColour(23, 6), "7/0");
  EXPECT_FALSE(Console.cursorVisible);
}

}  // namespace
}  // namespace kviro::test

namespace kviro::test {
namespace {

TEST(MenuLoop, LeftAndRightWrapAround) {
  struct Case {
    std::vector<uint8_t> scans;
    const char* selected;
  };
  // The main menu has seven items, so seven steps right come back to Edit, and one step left from
  // Edit lands on Afslut, the last.
  const Case cases[] = {
      {{kScanLeft}, "Afslut"},
      {{kScanRight}, "Run"},
      {{kScanLeft, kScanRight}, "Edit"},
      {{kScanRight, kScanRight, kScanRight, kScanRight, kScanRight, kScanRight, kScanRight},
       "Edit"},
      {{kScanRight, kScanRight, kScanRight, kScanRight}, "File"},
  };
  for (const Case& c : cases) {
    KeyScript script;
    for (uint8_t scan : c.scans) script.Ext(scan);
    RunScript(script);
    EXPECT_EQ(Highlighted(), c.selected) << DumpScreen();
  }
}

TEST(MenuLoop, FirstLettersSelectAndRunInEachMenu) {
  struct Case {
    const char* keys;
    const char* title;
    const char* selected;
    const char* status;
  };
  // A letter works in either case and runs its item without Enter. x and [ match no item, so the
  // main menu stays with Edit selected; their empty status means that row 24 is not checked.
  const Case cases[] = {
      {"f", " FILE ", "Load", "ESC: retur til hovedmenu"},
      {"F", " FILE ", "Load", "ESC: retur til hovedmenu"},
      {"n", " NULSTIL ", "Registre", "ESC: retur til hovedmenu"},
      {"x", " HOVEDMENU ", "Edit", ""},
      {"[", " HOVEDMENU ", "Edit", ""},
  };
  for (const Case& c : cases) {
    KeyScript script;
    script.Type(c.keys);
    RunScript(script);
    EXPECT_TRUE(RowReads(40 - static_cast<int>(strlen(c.title)) / 2, 1, c.title)) << c.keys;
    EXPECT_EQ(Highlighted(), c.selected) << c.keys << "\n" << DumpScreen();
    if (*c.status) {
      EXPECT_TRUE(RowReads(1, 24, c.status)) << c.keys;
    }
  }
}

TEST(MenuLoop, LettersRunTheItemAtOnce) {
  struct Case {
    const char* keys;
    const char* title;
    const char* status;
  };
  // In the two-letter cases f opens the File menu and the second letter runs an item there. A null
  // status marks a case whose row 24 is not checked, so it must not reach RowReads.
  const Case cases[] = {
      {"fl", " LOAD ", "ESC: exit Load"}, {"fs", " SAVE ", "ESC: exit Save"},
      {"fD", " DIR ", "ESC: exit Dir"},   {"fc", " ChangeDir ", "ESC: exit ChangeDir"},
      {"e", " EDIT ", nullptr},           {"s", " STEPRUN ", "MELLEMRUM: start"},
      {"\x1b", " AFSLUT ", nullptr},
  };
  for (const Case& c : cases) {
    KeyScript script;
    script.Type(c.keys);
    RunScript(script);
    EXPECT_TRUE(RowReads(40 - static_cast<int>(strlen(c.title)) / 2, 1, c.title)) << c.keys;
    if (c.status) {
      EXPECT_TRUE(RowReads(1, 24, c.status)) << c.keys;
    }
  }
}

TEST(MenuLoop, FileMenuShowsItsItemsAndEscReturnsWithRowsFourAndTwentyFourBlank) {
  KeyScript script;
  script.Type("f").Then([] {
    EXPECT_TRUE(RowReads(
        1, 3, "Load                     Save                     Dir                  ChangeDir"));
    EXPECT_EQ(CellColour(1, 4), "2/0");  // the path on the information line
  });
  script.Esc();
  RunScript(script);
  EXPECT_TRUE(RowReads(35, 1, " HOVEDMENU "));
  EXPECT_EQ(Highlighted(), "File");
  EXPECT_EQ(ScreenRow(4), std::string(80, ' '));
  EXPECT_EQ(ScreenRow(24), std::string(80, ' '));
  // Blank text alone would also fit an emptied grey bar, so the colour shows that the bar itself
  // is gone.
  EXPECT_EQ(CellColour(1, 24), "7/0");
}

TEST(MenuLoop, SubMenusKeepTheirSelectionBetweenVisits) {
  KeyScript script;
  // The two steps right move from Load to Dir. Opening Nulstil in between shows that the two menus
  // keep separate selections, not one shared value.
  script.Type("f").Ext(kScanRight).Ext(kScanRight).Esc().Type("n").Esc().Type("f");
  RunScript(script);
  EXPECT_EQ(Highlighted(), "Dir");
  EXPECT_TRUE(RowReads(37, 1, " FILE "));
}

TEST(MenuLoop, NulstilMenuItems) {
  KeyScript script;
  script.Type("n");
  RunScript(script);
  EXPECT_TRUE(RowReads(1, 3, "Registre"));
  EXPECT_TRUE(RowReads(28, 3, "Skærm"));
  EXPECT_TRUE(RowReads(55, 3, "Lager"));
  EXPECT_TRUE(RowReads(78, 3, "Alt"));
  // Lager ends in column 59 and Alt starts in 78, which leaves 18 blanks. The main menu had Print
  // in columns 62 to 66, so this also shows that the old row was erased.
  EXPECT_TRUE(RowReads(60, 3, std::string(18, ' ')));
}

TEST(MenuLoop, EscInTheMainMenuSelectsAfslutAndQuits) {
  KeyScript script;
  script.Esc().Type("j");
  // Esc runs Afslut and j confirms it. The outcome says ended because the program itself quit, not
  // because the script ran out of keys.
  const RunOutcome outcome = RunScript(script);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitCode, 0);
}

TEST(MenuLoop, ScrollKeysMoveTheMemoryPanelInEveryMenu) {
  struct Menu {
    const char* keys;  // from the main menu
    const char* title;
    const char* selected;
  };
  const Menu menus[] = {
      {"", " HOVEDMENU ", "Edit"}, {"f", " FILE ", "Load"}, {"n", " NULSTIL ", "Registre"}};
  struct Step {
    uint8_t scan;
    int first;  // FirstVisibleCell afterwards
  };
  // The steps build on one another, so their order matters: Down goes from 0 to 1, PgDn adds 16 to
  // give 17, Up gives 16, Ctrl-PgDn jumps to 68, PgUp takes off 16 to give 52, and Ctrl-PgUp
  // returns to 0.
  const Step steps[] = {{kScanDown, 1},      {kScanPgDn, 17}, {kScanUp, 16},
                        {kScanCtrlPgDn, 68}, {kScanPgUp, 52}, {kScanCtrlPgUp, 0}};
  for (const Menu& m : menus) {
    SCOPED_TRACE(m.title);
    KeyScript script;
    script.Type(m.keys);
    for (const Step& step : steps) {
      // The callbacks run later, inside RunScript. Both captured references name array elements
      // that are still alive then; a copy made in the loop would be gone.
      script.Ext(step.scan).Then([&m, &step] {
        EXPECT_EQ(FirstVisibleCell, step.first) << "scan code " << int(step.scan);
        EXPECT_TRUE(
            RowReads(46, 6, (step.first < 10 ? "  " : " ") + std::to_string(step.first) + ":"));
        EXPECT_TRUE(RowHolds(1, m.title));
        EXPECT_EQ(Highlighted(), m.selected);
      });
    }
    RunScript(script);
    EXPECT_EQ(Console.bellCount, 0u);
  }
}

TEST(MenuLoop, OtherKeysAreIgnoredSilently) {
  KeyScript script;
  script.Key(kKeySpace)
      .Key(kKeyBackspace)
      .Key(kKeyTab)
      .Key('5')
      .Key(200)
      .Ext(kScanF2)
      .Ext(kScanHome);
  RunScript(script);
  EXPECT_EQ(Highlighted(), "Edit");
  EXPECT_TRUE(RowReads(35, 1, " HOVEDMENU "));
  EXPECT_EQ(Console.bellCount, 0u);
}

}  // namespace
}  // namespace kviro::test
