// Edit mode through the whole program: "E" in the main menu, then key scripts.
#include <random>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "harness.h"
#include "in_english.h"
#include "workbench/editor/edit_mode.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {
namespace {

// The two results of HighlightedItem that stand for no single item. They must stay below ItemA and
// the cell numbers 0..99, as the random test rejects both with one ASSERT_GE(item, ItemA).
constexpr int kNoItem = -100;
constexpr int kSeveralItems = -101;
const char* const kHighlight = "1/7";  // WorkArea reversed on the colour display

// The column and row where an item's field starts; the cell must be visible.
void FieldStart(int item, int& column, int& row) {
  // Coordinates count from 1, as in CellColour and Console.cursorX. A and P have fixed places,
  // while a cell's place depends on FirstVisibleCell at the time of the call, so the panel must
  // already be drawn in its final position.
  if (item == ItemA) {
    column = 29;
    row = 7;
  } else if (item == ItemP) {
    column = 33;
    row = 10;
  } else {
    // The panel shows 32 cells in two columns of 16. With FirstVisibleCell 17, cell 48 gives d =
    // 31, so column 69 and row 6 + 15 = 21. Nothing checks d, and a cell outside the panel would
    // give a position that is not its own.
    const int d = item - FirstVisibleCell;
    column = d < 16 ? 51 : 69;
    row = 6 + d % 16;
  }
}

// The one item whose field is highlighted, kNoItem or kSeveralItems.
int HighlightedItem() {
  // Collects the matches instead of stopping at the first, so that a highlight left behind on an
  // old field shows up as kSeveralItems.
  std::vector<int> found;
  // Only the first column of each field is sampled; the test of the start position checks all
  // eight columns of one field.
  if (CellColour(29, 7) == kHighlight) found.push_back(ItemA);
  if (CellColour(33, 10) == kHighlight) found.push_back(ItemP);
  for (int d = 0; d < 32; ++d) {
    if (CellColour(d < 16 ? 51 : 69, 6 + d % 16) == kHighlight)
      found.push_back(FirstVisibleCell + d);
  }
  if (found.empty()) return kNoItem;
  return found.size() == 1 ? found[0] : kSeveralItems;
}

// Expects Edit to wait with the cursor on the item: highlighted, the text cursor on its field.
::testing::AssertionResult CursorOn(int item) {
  // The highlight is read from the screen and not from the program's own idea of the cursor, so a
  // move that forgot to redraw fails here.
  const int shown = HighlightedItem();
  int column = 0;
  int row = 0;
  // FieldStart needs a visible cell, and only a highlighted item is known to be one. Otherwise
  // column and row stay 0, which does no harm because shown != item already decides the failure.
  if (shown == item) FieldStart(item, column, row);
  if (shown != item || Console.cursorX != column || Console.cursorY != row ||
      !Console.cursorVisible) {
    return ::testing::AssertionFailure()
           << "expected the cursor on item " << item << ", highlighted: " << shown
           << ", text cursor at " << Console.cursorX << "," << Console.cursorY
           << (Console.cursorVisible ? "" : " (hidden)") << "\n"
           << DumpScreen();
  }
  return ::testing::AssertionSuccess();
}

// Returns a new script each time, so a test can append its own keys without changing those of
// another.
KeyScript Edit() {
  return KeyScript().Type("E");
}

// Appends to the script in place and returns it for chaining. The non-const reference takes no
// temporary, which is why the tests name a KeyScript first, or build one in a lambda inside a
// table.
KeyScript& Repeat(KeyScript& script, uint8_t scan, int times) {
  for (int i = 0; i < times; ++i) script.Ext(scan);
  return script;
}

TEST(EditMode, StartsOnTheFirstVisibleCellWithTitleAndStatus) {
  RunScript(Edit());
  EXPECT_EQ(CurrentTitle, "EDIT");
  EXPECT_NE(ScreenRow(1).find(" EDIT "), std::string::npos) << DumpScreen();
  // Row 3 holds the main menu, with Run at column 13, and must be blank while Edit has the screen.
  EXPECT_TRUE(RowReads(1, 3, std::string(80, ' ')));
  EXPECT_TRUE(RowReads(1, 24,
                       "↑↓→← A og P: flytter markør;   instruktion tastes som tal;   ESC: "
                       "afslutter Edit"));
  // Both ends of row 24 are sampled, since the text is shorter than the row and the status colours
  // must still reach column 80.
  EXPECT_EQ(CellColour(1, 24), "0/7");
  EXPECT_EQ(CellColour(80, 24), "0/7");
  EXPECT_TRUE(CursorOn(0));
  // A cell's field is eight columns wide, 51 to 58, and the highlight covers its blanks as well as
  // the digits.
  for (int x = 51; x <= 58; ++x) EXPECT_EQ(CellColour(x, 6), kHighlight) << "column " << x;
  EXPECT_TRUE(RowReads(51, 6, "   0000 "));
}

TEST(EditMode, StartsOnCell20WhenThePanelStartsThere) {
  // Each Down in the main menu moves the panel by one cell, so 20 of them put cell 20 at the top
  // left. Edit has to take its start from there and not from cell 0.
  KeyScript script;
  Repeat(script, kScanDown, 20);  // the main menu scrolls the panel
  script.Type("E");
  RunScript(script);
  EXPECT_EQ(FirstVisibleCell, 20);
  EXPECT_TRUE(CursorOn(20));
  EXPECT_EQ(Console.cursorX, 51);
  EXPECT_EQ(Console.cursorY, 6);
}

TEST(EditMode, CursorMoves) {
  struct Case {
    const char* what;
    // Only the keys after "E"; the loop below puts Edit() in front of them.
    KeyScript keys;  // after "E"
    int item;
    int firstVisible;
  };
  KeyScript down5;
  Repeat(down5, kScanDown, 5);
  KeyScript down32;
  Repeat(down32, kScanDown, 32);
  // The panel goes 0, 16, 32, 48, 64 and then 68, not 80, because cells 68..99 fill the last 32
  // places.
  KeyScript toLastPage;
  Repeat(toLastPage, kScanPgDn, 5);
  KeyScript onCell99 = toLastPage;
  // From cell 68, 31 steps down reach cell 99 without scrolling, as it is the last cell of the
  // last page.
  Repeat(onCell99, kScanDown, 31);
  KeyScript pastCell99 = onCell99;
  pastCell99.Ext(kScanDown);
  KeyScript enterOn99 = onCell99;
  enterOn99.Enter();
  // Left and Right change column, which is a step of 16 cells: from 5 to 21 and back.
  KeyScript right5 = down5;
  right5.Ext(kScanRight);
  KeyScript right5Twice = right5;
  right5Twice.Ext(kScanLeft);
  // Leaves the cell cursor at 48, goes to A and then pages the panel back to 0, so the cell to
  // return to is out of sight. Right must bring it back: 48 - 31 = 17 is the smallest scroll that
  // shows it, in the last place.
  KeyScript page3OnA;
  Repeat(page3OnA, kScanPgDn, 3).Type("a");
  Repeat(page3OnA, kScanPgUp, 3);
  KeyScript backFromA = page3OnA;
  backFromA.Ext(kScanRight);
  // Down stops at cell 99, but Enter there wraps to cell 0 and scrolls the panel back. PgDn then
  // PgUp leaves the cursor on 16, which is still visible in 0..31. From A or P, PgDn moves to a
  // cell while PgUp stays on the register, and Enter on P goes to cell 0.
  const Case cases[] = {
      {"down", KeyScript().Ext(kScanDown), 1, 0},
      {"down, up", KeyScript().Ext(kScanDown).Ext(kScanUp), 0, 0},
      {"up on cell 0", KeyScript().Ext(kScanUp), 0, 0},
      {"right on cell 5", right5, 21, 0},
      {"right on 5, left on 21", right5Twice, 5, 0},
      {"down past the panel", down32, 32, 1},
      {"PgDn", KeyScript().Ext(kScanPgDn), 16, 16},
      {"PgDn, PgUp", KeyScript().Ext(kScanPgDn).Ext(kScanPgUp), 16, 0},
      {"PgDn to the last page", toLastPage, 68, 68},
      {"down to cell 99", onCell99, 99, 68},
      {"down on cell 99", pastCell99, 99, 68},
      {"Enter on cell 99", enterOn99, 0, 0},
      {"Enter", KeyScript().Enter().Enter(), 2, 0},
      {"A", KeyScript().Type("A"), ItemA, 0},
      {"a", KeyScript().Type("a"), ItemA, 0},
      {"P", KeyScript().Type("P"), ItemP, 0},
      {"p", KeyScript().Type("p"), ItemP, 0},
      {"A, down", KeyScript().Type("a").Ext(kScanDown), ItemP, 0},
      {"A, up", KeyScript().Type("a").Ext(kScanUp), ItemP, 0},
      {"P, up", KeyScript().Type("p").Ext(kScanUp), ItemA, 0},
      {"P, down, down", KeyScript().Type("p").Ext(kScanDown).Ext(kScanDown), ItemP, 0},
      {"A from cell 3, right", KeyScript().Enter().Enter().Enter().Type("a").Ext(kScanRight), 3, 0},
      {"P from cell 2, left", KeyScript().Enter().Enter().Type("p").Ext(kScanLeft), 2, 0},
      {"A, Enter", KeyScript().Type("a").Enter(), ItemP, 0},
      {"A, Enter, Enter", KeyScript().Type("a").Enter().Enter(), 0, 0},
      {"A, P, right returns to the cell",
       KeyScript().Ext(kScanDown).Type("a").Type("p").Ext(kScanRight), 1, 0},
      {"PgDn on A", KeyScript().Type("a").Ext(kScanPgDn), 16, 16},
      {"PgUp on A", KeyScript().Ext(kScanPgDn).Type("a").Ext(kScanPgUp), ItemA, 0},
      {"PgUp three pages on A", page3OnA, ItemA, 0},
      // The cell left behind is scrolled back into view by the least amount.
      {"back to a cell above the panel", backFromA, 48, 17},
      {"Enter on P with the panel scrolled", KeyScript().Ext(kScanPgDn).Type("p").Enter(), 0, 0},
      {"Ctrl+PgDn does not scroll", KeyScript().Ext(kScanCtrlPgDn), 0, 0},
      {"a letter", KeyScript().Type("x"), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyScript script = Edit();
    // Copies the steps behind "E", so the table's scripts stay unchanged.
    script.steps.insert(script.steps.end(), c.keys.steps.begin(), c.keys.steps.end());
    RunScript(script);
    EXPECT_EQ(FirstVisibleCell, c.firstVisible);
    EXPECT_TRUE(CursorOn(c.item));
    // No move may leave Edit, and the script ends while Edit still waits for a key.
    EXPECT_EQ(CurrentTitle, "EDIT");
  }
}

TEST(EditMode, BellForKeysWithoutMeaning) {
  struct Case {
    const char* what;
    KeyScript key;
    int bells;
  };
  // F5 is silent although it does nothing to the cursor, unlike F2. The extended key with the code
  // of ESC must ring and not end Edit, so extended and plain keys have to be told apart before
  // their codes are compared.
  const Case cases[] = {
      {"F5", KeyScript().Ext(kScanF5), 0},
      {"F2", KeyScript().Ext(kScanF2), 1},
      {"Delete", KeyScript().Ext(kScanDelete), 1},
      {"Ctrl+PgUp", KeyScript().Ext(kScanCtrlPgUp), 1},
      {"an extended key with the scan code of ESC", KeyScript().Ext(kKeyEsc), 1},
      {"a letter", KeyScript().Type("E"), 1},
      {"Space", KeyScript().Space(), 1},
      {"Backspace", KeyScript().Key(kKeyBackspace), 1},
      {"down", KeyScript().Ext(kScanDown), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint64_t bells = 0;
    KeyScript script = Edit();
    // Takes the count just before the key under test, so bells rung earlier do not matter. The
    // lambda holds bells by reference, which is valid because RunScript runs it within this pass
    // of the loop.
    script.Ext(kScanDown).Then([&] { bells = Console.bellCount; });
    script.steps.insert(script.steps.end(), c.key.steps.begin(), c.key.steps.end());
    RunScript(script);
    EXPECT_EQ(Console.bellCount - bells, static_cast<uint64_t>(c.bells));
    EXPECT_EQ(CurrentTitle, "EDIT");  // none of them ends Edit
  }
}

TEST(EditMode, F1TogglesTheHelpPanelAndKeepsTheCursor) {
  // Cell (3, 6) lies under the help panel: 0/7 while it is open, 7/0 when it is closed. Opening
  // and closing are two separate runs, each with the cursor first moved to cell 1, so a jump back
  // to cell 0 would be seen.
  RunScript(Edit().Ext(kScanDown).Ext(kScanF1));
  EXPECT_TRUE(CursorOn(1));
  EXPECT_EQ(CellColour(3, 6), "0/7");
  RunScript(Edit().Ext(kScanDown).Ext(kScanF1).Ext(kScanF1));
  EXPECT_TRUE(CursorOn(1));
  EXPECT_EQ(CellColour(3, 6), "7/0");
}

TEST(EditMode, TypicalUseStoresTheProgramAndSelectsRun) {
  // Enter stores the entry and moves one cell down, so three entries fill cells 0..2 with no
  // cursor keys between them.
  RunScript(Edit().Type("850").Enter().Type("950").Enter().Type("100").Enter().Esc());
  EXPECT_EQ(Machine.memory[0], 850);
  EXPECT_EQ(Machine.memory[1], 950);
  EXPECT_EQ(Machine.memory[2], 100);
  EXPECT_EQ(Machine.memory[3], 0);
  // The text starts at column 46 with the cell's label, then the frame at 50 and the field at
  // 51..58. Values are filled up to four digits.
  EXPECT_TRUE(RowReads(46, 6, "  0:│   0850 │"));
  EXPECT_TRUE(RowReads(46, 7, "  1:│   0950 │"));
  EXPECT_TRUE(RowReads(46, 8, "  2:│   0100 │"));
  EXPECT_TRUE(RowReads(46, 9, "  3:│   0000 │"));
  // Samples all 32 visible fields, as leaving Edit must take the highlight away wherever the
  // cursor stood.
  for (int y = 6; y <= 21; ++y) {
    EXPECT_EQ(CellColour(51, y), "7/1") << "row " << y;
    EXPECT_EQ(CellColour(69, y), "7/1") << "row " << y;
  }
  EXPECT_TRUE(RowReads(35, 1, " HOVEDMENU "));
  EXPECT_TRUE(RowReads(13, 3, "Run"));
  // Run is now the selected menu item, so its colours differ from those at column 1 of the same
  // row.
  EXPECT_EQ(CellColour(13, 3), "0/7");
  EXPECT_EQ(CellColour(1, 3), "7/0");
  EXPECT_TRUE(RowReads(1, 24, std::string(80, ' ')));
  EXPECT_EQ(CellColour(1, 24), "7/0");
  // Leaving Edit must also restore the current colours and hide the text cursor, or the menu would
  // go on in the state Edit left.
  EXPECT_EQ(RememberedColours, CurrentPalette.Normal);
  EXPECT_FALSE(Console.cursorVisible);
}

TEST(EditMode, AcceptedEntries) {
  struct Case {
    const char* what;
    KeyScript keys;  // after "E"
    int cell;        // a cell to check, with its value
    int16_t value;
    int32_t a;
    int16_t p;
    int item;  // where the cursor stands afterwards
    int firstVisible;
    int row;  // a screen check: text from column x of row
    int x;
    const char* text;
  };
  KeyScript toCell99;
  Repeat(toCell99, kScanPgDn, 5);
  Repeat(toCell99, kScanDown, 31);
  // Enter on cell 99 goes on to cell 0 and scrolls the panel there. Cell 99 is then out of sight,
  // so the screen check of this case reads cell 0 and only Machine.memory shows the -77.
  KeyScript into99 = toCell99;
  into99.Type("-77").Enter();
  KeyScript pFrom12;
  // An accepted P returns to the cell the cursor came from, 12, and not to the one after it.
  Repeat(pFrom12, kScanDown, 12).Type("p").Type("42").Enter();
  KeyScript aFrom40;
  // Three pages and eight steps reach cell 56, and the panel is back at 0 when A is accepted.
  // Returning to 56 scrolls to 56 - 31 = 25.
  Repeat(aFrom40, kScanPgDn, 3);
  Repeat(aFrom40, kScanDown, 8).Type("a");
  Repeat(aFrom40, kScanPgUp, 3).Type("-1234").Enter();
  // A plus sign is accepted but not shown, while a minus takes the place before the four digits.
  // The cases for A and P also expect cell 0 to stay 0, so an entry that lands in the wrong item
  // fails.
  const Case cases[] = {
      {"a value", KeyScript().Type("5").Enter(), 0, 5, 0, 0, 1, 0, 6, 51, "   0005 "},
      {"a negative value", KeyScript().Type("-5").Enter(), 0, -5, 0, 0, 1, 0, 6, 51, "  -0005 "},
      {"a signed value", KeyScript().Type("+9999").Enter(), 0, 9999, 0, 0, 1, 0, 6, 51, "   9999 "},
      {"into cell 99", into99, 99, -77, 0, 0, 0, 0, 6, 51, "   0000 "},
      {"P from cell 12", pFrom12, 0, 0, 0, 42, 12, 0, 10, 32, "│ 42 │"},
      {"P below 10", KeyScript().Type("p").Type("7").Enter(), 0, 0, 0, 7, 0, 0, 10, 32, "│ 07 │"},
      {"A", KeyScript().Type("a").Type("-9999").Enter(), 0, 0, -9999, 0, 0, 0, 7, 28, "│  -9999 │"},
      {"A, then back to a cell below the panel", aFrom40, 0, 0, -1234, 0, 56, 25, 7, 28,
       "│  -1234 │"},
      {"a cell in the right column", KeyScript().Ext(kScanRight).Type("321").Enter(), 16, 321, 0, 0,
       17, 0, 6, 69, "   0321 "},
      {"a full column wraps to the right",
       [] {
         KeyScript k;
         // Cell 15 is the last of the left column, at row 6 + 15 = 21, and Enter moves on to cell
         // 16 at the top of the right one.
         Repeat(k, kScanDown, 15).Type("8").Enter();
         return k;
       }(),
       15, 8, 0, 0, 16, 0, 21, 51, "   0008 "},
      {"the last visible cell scrolls by one",
       [] {
         KeyScript k;
         // Reaches cell 31, the last visible one. Enter moves to 32 and the panel to 1, so cell 31
         // is now at d = 30: column 69, row 6 + 14 = 20.
         Repeat(k, kScanDown, 15).Ext(kScanRight).Type("1").Enter();
         return k;
       }(),
       31, 1, 0, 0, 32, 1, 20, 69, "   0001 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyScript script = Edit();
    script.steps.insert(script.steps.end(), c.keys.steps.begin(), c.keys.steps.end());
    RunScript(script);
    EXPECT_EQ(Machine.memory[c.cell], c.value);
    EXPECT_EQ(Machine.A, c.a);
    EXPECT_EQ(Machine.P, c.p);
    EXPECT_EQ(FirstVisibleCell, c.firstVisible);
    EXPECT_TRUE(CursorOn(c.item));
    EXPECT_TRUE(RowReads(c.x, c.row, c.text));
  }
}

TEST(EditMode, RejectedEntriesReportAndKeepTheValue) {
  struct Case {
    const char* what;
    KeyScript keys;  // after "E" and 1234 Enter up (cell 0 holds 1234, the cursor on it)
    const char* message;
    int item;
  };
  // 10000 is the first value past the limit, and 99999 does not even fit in an int16_t. A text
  // that is no number gets a different message from a number out of range, and P has a range
  // message of its own.
  const Case cases[] = {
      {"five nines", KeyScript().Type("99999").Enter(), " Tilladt talområde er -9999..9999 ", 0},
      {"10000", KeyScript().Type("10000").Enter(), " Tilladt talområde er -9999..9999 ", 0},
      {"a minus alone", KeyScript().Type("-").Enter(), " Der må kun indtastes tal ", 0},
      {"a sign after a digit", KeyScript().Type("5-").Enter(), " Der må kun indtastes tal ", 0},
      {"minus 5 on P", KeyScript().Type("p-5").Enter(), " Tilladt værdier for P er 0..99 ", ItemP},
      {"plus alone on P", KeyScript().Type("p+").Enter(), " Der må kun indtastes tal ", ItemP},
      {"10000 on A", KeyScript().Type("a10000").Enter(), " Tilladt talområde er -9999..9999 ",
       ItemA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint64_t bells = 0;
    KeyScript script = Edit();
    // A known value other than 0 makes a lost or overwritten cell visible. Enter moved the cursor
    // on, so Up brings it back to cell 0.
    script.Type("1234").Enter().Ext(kScanUp).Then([&] { bells = Console.bellCount; });
    script.steps.insert(script.steps.end(), c.keys.steps.begin(), c.keys.steps.end());
    // Runs while the message waits for its key, the only moment at which it can be read. One bell
    // is allowed, no more.
    script.Then([&] {
      EXPECT_TRUE(RowReads(1, 4, std::string(c.message) + " - Tryk på en tast "));
      EXPECT_EQ(CellColour(1, 4), "0/7");
      EXPECT_EQ(Console.bellCount, bells + 1);
    });
    script.Esc();  // answers the message; Edit goes on
    RunScript(script);
    // Answering must blank the whole message row and put the old values back into the fields in
    // place of the rejected text.
    EXPECT_TRUE(RowReads(1, 4, std::string(80, ' ')));
    EXPECT_EQ(CurrentTitle, "EDIT");
    EXPECT_TRUE(CursorOn(c.item));
    EXPECT_EQ(Machine.memory[0], 1234);
    EXPECT_EQ(Machine.A, 0);
    EXPECT_EQ(Machine.P, 0);
    EXPECT_TRUE(RowReads(51, 6, "   1234 "));
    EXPECT_TRUE(RowReads(29, 7, "   0000 "));
    EXPECT_TRUE(RowReads(33, 10, " 00 "));
  }
}

TEST(EditMode, RejectedEntriesReportInEnglish) {
  // Never used by name, but it has to be a named local: a temporary would be destroyed at the end
  // of this statement, before any script runs.
  const InEnglish english;
  struct Case {
    const char* what;
    KeyScript keys;  // after "E", the cursor on cell 0
    const char* message;
  };
  const Case cases[] = {
      {"five nines", KeyScript().Type("99999").Enter(), " Allowed range is -9999..9999 "},
      {"a sign after a digit", KeyScript().Type("5-").Enter(), " Only numbers allowed "},
      {"minus 5 on P", KeyScript().Type("p-5").Enter(), " Allowed values for P are 0..99 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyScript script = Edit();
    script.steps.insert(script.steps.end(), c.keys.steps.begin(), c.keys.steps.end());
    script.Then([&] {
      const std::string shown = std::string(c.message) + " - Press any key ";
      // Fills up to 80 columns, so remains of a longer text would fail. Size equals columns here
      // because the English message is plain ASCII.
      EXPECT_TRUE(RowReads(1, 4, shown + std::string(80 - shown.size(), ' ')));
      EXPECT_EQ(CellColour(1, 4), "0/7");
    });
    script.Esc();
    RunScript(script);
    EXPECT_TRUE(RowReads(1, 4, std::string(80, ' ')));
    EXPECT_EQ(Machine.memory[0], 0);
  }
}

TEST(EditMode, StatusLineInEnglish) {
  const InEnglish english;
  RunScript(Edit());
  const std::string status =
      "↑↓→← A and P: move cursor;   type instructions as numbers;   ESC: ends Edit";
  // 75 is the text's length in columns, counted by hand. Its size() is 83, as each of the four
  // arrows takes three bytes in UTF-8, and 80 - size() would wrap round. Count again if the text
  // changes.
  EXPECT_TRUE(RowReads(1, 24, status + std::string(80 - 75, ' ')));
  EXPECT_EQ(CellColour(80, 24), "0/7");
}

TEST(EditMode, EscInsideAnEntryCancelsItThenASecondEscEnds) {
  // Cell 0 already holds 42 when 77 is typed over it, so the check tells a cancelled entry from a
  // cleared one.
  RunScript(Edit().Type("42").Enter().Ext(kScanUp).Type("77").Esc());
  EXPECT_EQ(CurrentTitle, "EDIT");
  EXPECT_TRUE(CursorOn(0));
  EXPECT_TRUE(RowReads(51, 6, "   0042 "));
  EXPECT_EQ(Machine.memory[0], 42);

  RunScript(Edit().Type("p5").Esc());
  EXPECT_TRUE(CursorOn(ItemP));
  EXPECT_TRUE(RowReads(32, 10, "│ 00 │"));

  RunScript(Edit().Type("77").Esc().Esc());
  EXPECT_TRUE(RowReads(35, 1, " HOVEDMENU "));
  // Leaving Edit selects Run even when nothing was entered, and the 77 has reached neither memory
  // nor the screen.
  EXPECT_EQ(Menus[0].selected, kMainRun);
  EXPECT_EQ(Machine.memory[0], 0);
  EXPECT_TRUE(RowReads(51, 6, "   0000 "));
  EXPECT_EQ(CellColour(51, 6), "7/1");
}

TEST(EditMode, EscAnsweringAMessageDoesNotEndEdit) {
  // The same keys are run with one Esc and with two: the first must be used up by the message, the
  // second ends Edit.
  RunScript(Edit().Type("-").Enter().Esc());
  EXPECT_EQ(CurrentTitle, "EDIT");
  EXPECT_TRUE(CursorOn(0));
  RunScript(Edit().Type("-").Enter().Esc().Esc());
  EXPECT_EQ(CurrentTitle, "HOVEDMENU");
}

TEST(EditMode, ReentryStartsAfreshAtTheFirstVisibleCell) {
  KeyScript script = Edit();
  // The first session ends on A with cell 2 behind it, and the second may remember neither.
  script.Ext(kScanDown).Ext(kScanDown).Type("a").Esc();
  script.Type("E");
  RunScript(script);
  EXPECT_TRUE(CursorOn(0));
  // A and P typed in the first session are the copies of the second.
  RunScript(Edit().Type("a12").Enter().Esc().Type("E").Type("a"));
  // A was entered in the first session; the second must show it and not start from 0.
  EXPECT_EQ(Machine.A, 12);
  EXPECT_TRUE(CursorOn(ItemA));
  EXPECT_TRUE(RowReads(29, 7, "   0012 "));
}

// Random Edit keys: at every wait of Edit the one highlighted field is the cursor's, visible,
// showing the item's true value, and nothing leaves its range.
TEST(EditMode, RandomKeysKeepTheCursorOnAVisibleField) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    // The standard fixes the output of mt19937 for a given seed, and the picks use plain % instead
    // of a distribution, so a failing seed gives the same keys everywhere.
    std::mt19937 rng(seed);
    int checks = 0;
    // Returns nothing, as ASSERT_ macros require. A failed one leaves only this call, and the
    // script runs on.
    auto check = [&checks] {
      if (CellColour(1, 4) == "0/7") return;  // a message waits for its key
      ++checks;
      ASSERT_GE(FirstVisibleCell, 0);
      // The last page starts at 100 - 32 = 68.
      ASSERT_LE(FirstVisibleCell, 68);
      ASSERT_LE(std::abs(Machine.A), 9999);
      ASSERT_GE(Machine.P, 0);
      ASSERT_LE(Machine.P, 99);
      for (int16_t cell : Machine.memory) ASSERT_LE(std::abs(cell), 9999);
      const int item = HighlightedItem();
      // Rejects kNoItem and kSeveralItems, which are both below ItemA. CursorOn then adds the text
      // cursor's place and visibility.
      ASSERT_GE(item, ItemA) << DumpScreen();
      ASSERT_TRUE(CursorOn(item));
      int column = 0;
      int row = 0;
      FieldStart(item, column, row);
      if (item == ItemP) {
        const std::string p =
            Machine.P < 10 ? "0" + std::to_string(Machine.P) : std::to_string(Machine.P);
        ASSERT_TRUE(RowReads(33, 10, " " + p + " "));
      } else {
        // The narrowing of A loses nothing, since its range was checked above.
        const int16_t value =
            item == ItemA ? static_cast<int16_t>(Machine.A) : Machine.memory[item];
        ASSERT_TRUE(RowReads(column, row, "  " + FormatCellValue(value) + " "));
      }
    };
    static const uint8_t scans[] = {kScanUp,   kScanDown, kScanLeft, kScanRight, kScanPgUp,
                                    kScanPgDn, kScanF5,   kScanF2,   kScanHome};
    static const std::string entryKeys = "+-0123456789";
    KeyScript script = Edit();
    script.Then(check);
    for (int i = 0; i < 1500; ++i) {
      // Of ten picks, four are cursor or function keys, one a letter, one a bare Enter and four a
      // typed entry.
      const int pick = static_cast<int>(rng() % 10);
      if (pick < 4) {
        // sizeof gives the number of keys only because each element is one byte.
        script.Ext(scans[rng() % sizeof scans]);
      } else if (pick < 5) {
        script.Type(std::string(1, "aApPx"[rng() % 5]));
      } else if (pick < 6) {
        script.Enter();
      } else {
        // One to six characters, so that some entries exceed the range or have a sign in the wrong
        // place.
        const int length = 1 + static_cast<int>(rng() % 6);
        for (int j = 0; j < length; ++j) {
          // Backspace is never the first key, so an entry is open before it comes.
          if (j > 0 && rng() % 8 == 0) {
            script.Key(kKeyBackspace);
          } else {
            script.Type(std::string(1, entryKeys[rng() % entryKeys.size()]));
          }
        }
        // Esc must cancel the entry even after Backspace has removed all its characters. Were the
        // entry closed by then, Esc would end Edit and the later keys would go to the menu.
        if (rng() % 6 == 0) {
          script.Esc();
        } else {
          script.Enter();
        }
        // Space and not Esc, because without a message Esc would end Edit.
        script.Then(check).Space();  // answers a message, or only sounds the bell
      }
      script.Then(check);
    }
    RunScript(script);
    EXPECT_EQ(CurrentTitle, "EDIT");
    // The check returns early while a message waits. This lower limit makes sure that most of the
    // waits, one after each of the 1500 rounds and more within entries, were really examined.
    EXPECT_GT(checks, 1000);
  }
}

}  // namespace
}  // namespace kviro::test
