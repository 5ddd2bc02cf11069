// The title page: its layout, the glyph set for each display kind, and what is left after it.
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/cp865.h"
#include "workbench/host/host_services.h"
#include "workbench/screen/help_panel.h"
#include "workbench/screen/panels.h"
#include "workbench/shell/menu_loop.h"
#include "workbench/shell/title_glyphs.h"
#include "workbench/shell/title_screen.h"

namespace kviro::test {
namespace {

class TitleScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { savedKind_ = HostDisplayKind; }
  // Runs even when a failed ASSERT ends a test early, so a changed display kind does not leak into
  // the next test.
  void TearDown() override { HostDisplayKind = savedKind_; }
  DisplayKind savedKind_ = 0;
};

// Whether a cell belongs to one of the drawn areas of the title page.
bool InDrawnArea(int x, int y) {
  if (y >= 4 && y <= 6 && x >= 23 && x <= 50) return true;  // block letters
  if (y == 8 && x >= 22 && x <= 51) return true;            // the subtitle
  if (y >= 3 && y <= 8 && x >= 70 && x <= 73) return true;  // the emblem
  return y == 24 && x >= 64 && x <= 78;                     // the prompt
}

TEST_F(TitleScreenTest, LayoutOfThePage) {
  // The checks sit in a callback, and a failed ASSERT there returns only from the callback. The
  // flag proves that the script reached it; otherwise the test could pass without checking
  // anything.
  bool checked = false;
  KeyScript script;
  script.Then([&] {
    checked = true;
    for (int y = 1; y <= kScreenRows; ++y) {
      for (int x = 1; x <= kScreenColumns; ++x) {
        const ConsoleCell& cell = ConsoleCellAt(x, y);
        ASSERT_EQ(cell.bg, 1) << "column " << x << ", row " << y << "\n" << DumpScreen();
        if (!InDrawnArea(x, y)) {
          ASSERT_EQ(cell.ch, ' ') << x << "," << y << "\n" << DumpScreen();
        }
      }
    }
    EXPECT_TRUE(RowReads(22, 8, "D E C I M A L    M A S K I N E"));
    EXPECT_TRUE(RowReads(64, 24, "TRYK PÅ EN TAST"));
    EXPECT_EQ(CellColour(22, 8), "11/1");
    EXPECT_EQ(CellColour(64, 24), "11/1");
    EXPECT_EQ(CellColour(78, 24), "11/1");
    // The emblem: codes 177..200 row by row, light grey.
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 4; ++c) {
        // Codes are compared raw because the page has loaded its own glyphs for them. The last
        // cell, r = 5 and c = 3, gives 177 + 20 + 3 = 200.
        EXPECT_EQ(ConsoleCellAt(70 + c, 3 + r).ch, 177 + 4 * r + c) << DumpScreen();
        EXPECT_EQ(CellColour(70 + c, 3 + r), "7/1");
      }
    }
    // The cursor stays visible behind the prompt.
    EXPECT_TRUE(Console.cursorVisible);
    // The prompt fills columns 64 to 78, so the cursor rests just after it.
    EXPECT_EQ(Console.cursorX, 79);
    EXPECT_EQ(Console.cursorY, 24);
  });
  RunScriptFromTitle(script);
  EXPECT_TRUE(checked);
}

TEST_F(TitleScreenTest, FiveBlockLettersOfStrokeCharacters) {
  const std::set<uint8_t> strokes = {' ', 219, 220, 223, 160, 161, 162, 163, 164,
                                     165, 166, 167, 168, 169, 170, 171, 172, 173};
  KeyScript script;
  script.Then([&] {
    // Which columns of rows 4..6 show something, and in which colour.
    std::vector<bool> used(kScreenColumns + 1, false);
    for (int y = 4; y <= 6; ++y) {
      for (int x = 23; x <= 50; ++x) {
        const ConsoleCell& cell = ConsoleCellAt(x, y);
        EXPECT_TRUE(strokes.count(cell.ch)) << "code " << int(cell.ch) << " at " << x << "," << y;
        if (cell.ch != ' ') {
          // One character in any of the three rows is enough to make the column part of a letter.
          used[x] = true;
          EXPECT_EQ(CellColour(x, y), "11/1");
        }
      }
    }
    EXPECT_TRUE(used[23]) << DumpScreen();
    // Letters at most six columns wide, two blank columns between them.
    std::vector<int> widths;
    int blanks = 0;
    for (int x = 23; x <= 50; ++x) {
      if (!used[x]) {
        ++blanks;
        continue;
      }
      // A letter begins at the first used column or after a gap. The gap is checked here, when the
      // next letter starts, so blanks after the last letter do not matter. Four gaps of two
      // columns leave at most 20 of the 28 columns for the five letters.
      if (widths.empty() || blanks > 0) {
        if (!widths.empty()) {
          EXPECT_EQ(blanks, 2) << "before column " << x << DumpScreen();
        }
        widths.push_back(0);
      }
      blanks = 0;
      ++widths.back();
    }
    ASSERT_EQ(widths.size(), 5u) << DumpScreen();
    for (int w : widths) EXPECT_LE(w, 6);
    // Every letter stands in all three rows.
    for (int y = 4; y <= 6; ++y) {
      bool any = false;
      for (int x = 23; x <= 50; ++x) any = any || ConsoleCellAt(x, y).ch != ' ';
      EXPECT_TRUE(any) << "row " << y;
    }
  });
  RunScriptFromTitle(script);
}

struct KindCase {
  DisplayKind kind;
  bool setA;
};

TEST_F(TitleScreenTest, GlyphSetForEachDisplayKind) {
  // Kinds 0 and 1 use set B, kinds 2 and 3 set A. The palette divides the kinds differently, with
  // 0 and 2 in colour, so one choice cannot be derived from the other.
  const std::vector<KindCase> cases = {{0, false}, {1, false}, {2, true}, {3, true}};
  for (const KindCase& c : cases) {
    SCOPED_TRACE("display kind " + std::to_string(c.kind));
    HostDisplayKind = c.kind;
    const GlyphPattern* expected = c.setA ? TitleGlyphs.A : TitleGlyphs.B;
    KeyScript script;
    script.Then([&] {
      for (int k = 0; k < kTitleGlyphCount; ++k) {
        EXPECT_EQ(Console.glyphs[160 + k], expected[k]) << "code " << 160 + k;
        EXPECT_EQ(Console.glyphStandIn[160 + k], TitleGlyphStandIns[k]) << "code " << 160 + k;
      }
      // The codes around the range keep their own glyphs.
      EXPECT_EQ(Console.glyphs[159], OriginalGlyph(159));
      EXPECT_EQ(Console.glyphs[201], OriginalGlyph(201));
    });
    // The second callback runs after Space has closed the page, when codes 160 to 200 must be
    // back. The workbench needs them: its divider ║ is code 186.
    script.Space().Then([] {
      for (int code = 160; code <= 200; ++code) {
        EXPECT_EQ(Console.glyphs[code], OriginalGlyph(code)) << "code " << code;
        EXPECT_EQ(Console.glyphStandIn[code], 0u) << "code " << code;
      }
      // The workbench frame shows its box-drawing characters again.
      EXPECT_TRUE(RowReads(1, 5, "═══════════════════════╦"));
    });
    RunScriptFromTitle(script);
  }
}

TEST(TitleGlyphData, RowWordsOfEachSet) {
  bool setsDiffer = false;
  for (int k = 0; k < kTitleGlyphCount; ++k) {
    bool anyPixel = false;
    for (int r = 0; r < 16; ++r) {
      uint16_t a = TitleGlyphs.A[k][r], b = TitleGlyphs.B[k][r];
      // The low byte of set A may vary in bit 0x80 alone; in set B it is fixed at 0xFF.
      EXPECT_TRUE((a & 0xFF) == 0xBF || (a & 0xFF) == 0x3F) << "set A, code " << 160 + k;
      EXPECT_EQ(b & 0xFF, 0xFF) << "set B, code " << 160 + k;
      // The high bytes of both sets count together, so a code may be blank in one set as long as
      // the other draws something.
      anyPixel = anyPixel || (a >> 8) != 0 || (b >> 8) != 0;
      setsDiffer = setsDiffer || (a >> 8) != (b >> 8) || (a & 0x80) != 0;
    }
    EXPECT_TRUE(anyPixel) << "code " << 160 + k << " is empty";
    EXPECT_NE(TitleGlyphStandIns[k], 0u);
  }
  EXPECT_TRUE(setsDiffer);
}

TEST_F(TitleScreenTest, AfterTheKeyAllBlackAndGlyphsAsBefore) {
  for (DisplayKind kind : {0, 1, 2, 3}) {
    SCOPED_TRACE("display kind " + std::to_string(kind));
    HostDisplayKind = kind;
    // Each round needs a reset console, since the round before left its own glyph at 179.
    ConsoleReset();
    // A code that showed a glyph of its own before keeps it afterwards.
    GlyphPattern own{};
    own.fill(0x18FF);
    // 179 lies within the codes the page overwrites, so it must come back as it was found, not as
    // the original glyph.
    WriteGlyph(179, own, U'|');
    KeyScript script;
    script.Ext(kScanF1);
    ScriptedTerminal terminal(script);
    TerminalDevice* previous = Terminal;
    // Calling the page directly shows what it leaves before the workbench draws over it. Terminal
    // now points at a local object, so the earlier device has to be put back before that object
    // goes.
    Terminal = &terminal;
    ShowTitleScreen();
    Terminal = previous;
    // An extended key takes two reads. A scan code left unread would reach the next reader as a
    // key of its own.
    EXPECT_EQ(terminal.keysRead, 2u);
    for (int y = 1; y <= kScreenRows; ++y) {
      for (int x = 1; x <= kScreenColumns; ++x) {
        ASSERT_EQ(ConsoleCellAt(x, y).ch, ' ') << DumpScreen();
        ASSERT_EQ(ConsoleCellAt(x, y).bg, 0) << DumpScreen();
      }
    }
    EXPECT_EQ(Console.glyphs[179], own);
    EXPECT_EQ(Console.glyphStandIn[179], U'|');
    for (int code = 160; code <= 200; ++code) {
      if (code != 179) {
        EXPECT_EQ(Console.glyphs[code], OriginalGlyph(code)) << "code " << code;
      }
    }
  }
}

TEST_F(TitleScreenTest, ExtendedKeyLeavingItStartsNothing) {
  ScreenSnapshot expected;
  KeyScript plain;
  plain.Space().Then([&] { expected = Snapshot(); });
  RunScriptFromTitle(plain);

  const std::vector<uint8_t> scans = {kScanUp,   kScanDown, kScanLeft,     kScanRight,
                                      kScanPgDn, kScanF1,   kScanCtrlPgDn, kScanDelete};
  for (uint8_t scan : scans) {
    SCOPED_TRACE("scan code " + std::to_string(scan));
    KeyScript script;
    script.Ext(scan).Then([&] {
      EXPECT_TRUE(SameScreen(expected, Snapshot()));
      // Selections count from 1, so this is still Edit. Had the menu acted on the key, Right would
      // have selected Run and Down would have moved FirstVisibleCell to 1.
      EXPECT_EQ(Menus[0].selected, 1);
      EXPECT_EQ(FirstVisibleCell, 0);
      EXPECT_FALSE(HelpShown);
    });
    RunOutcome outcome = RunScriptFromTitle(script);
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(outcome.keysRead, 2u);
  }
}

}  // namespace
}  // namespace kviro::test
