// The register boxes, the output panel and the memory panel of the work area.
#include <gtest/gtest.h>

#include <string>

#include "core/machine_state.h"
#include "harness.h"
#include "workbench/machine/program_io.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"

namespace kviro::test {
namespace {

// Checks what the register boxes, the output panel and the memory panel put on the simulated
// screen. The first test starts the whole program with an empty key script. The fixture tests
// start the workbench, set the shared state (Machine, FirstVisibleCell, ProgramOutput) by hand and
// call a drawing function. They then compare screen text and colours at fixed columns and rows.
// The memory panel holds 32 cells in two columns of sixteen on rows 6 to 21, with value fields
// starting at columns 51 and 69.
TEST(Panels, StartUpDrawsRegisterBoxesOutputPanelAndCellsZeroTo31) {
  RunScript(KeyScript());
  struct Row {
    int y;
    const char* text;  // columns 25..80
  };
  const Row rows[] = {
      {6, "   ┌────────┐          0:│   0000 │     16:│   0000 │   "},
      {7, " A:│   0000 │          1:│   0000 │     17:│   0000 │   "},
      {8, "   └────────┘          2:│   0000 │     18:│   0000 │   "},
      {9, "       ┌────┐          3:│   0000 │     19:│   0000 │   "},
      {10, " P:    │ 00 │          4:│   0000 │     20:│   0000 │   "},
      {11, "       └────┘          5:│   0000 │     21:│   0000 │   "},
      {12, "                       6:│   0000 │     22:│   0000 │   "},
      {13, "   Skærm:              7:│   0000 │     23:│   0000 │   "},
      {14, "                       8:│   0000 │     24:│   0000 │   "},
      {21, "                      15:│   0000 │     31:│   0000 │   "},
  };
  for (const Row& r : rows) EXPECT_TRUE(RowReads(25, r.y, r.text));
  EXPECT_EQ(CellColour(30, 7), "7/1");
  EXPECT_EQ(CellColour(55, 21), "7/1");
  // The output panel covers columns 26 to 44 and rows 14 to 21, and its inner area columns 28 to
  // 42 and rows 15 to 20. The points below lie on either side of these edges, so a panel one
  // column off fails.
  EXPECT_EQ(CellColour(26, 14), "0/6");  // border area
  EXPECT_EQ(CellColour(44, 21), "0/6");
  EXPECT_EQ(CellColour(28, 15), "7/2");  // inner area
  EXPECT_EQ(CellColour(42, 20), "7/2");
  EXPECT_EQ(CellColour(43, 20), "0/6");
  EXPECT_EQ(CellColour(45, 20), "7/1");
}

TEST(Panels, FormatCellValueGivesSignColumnAndFourDigits) {
  struct Case {
    int16_t value;
    const char* text;
  };
  // Values beyond four digits widen the text instead of being cut: 12345 gives six characters.
  // -32768 has no positive counterpart in 16 bits, so its digits must come from a wider type.
  const Case cases[] = {{0, " 0000"},      {5, " 0005"},      {-5, "-0005"},   {42, " 0042"},
                        {9999, " 9999"},   {-9999, "-9999"},  {1000, " 1000"}, {-120, "-0120"},
                        {12345, " 12345"}, {-32768, "-32768"}};
  for (const Case& c : cases) EXPECT_EQ(FormatCellValue(c.value), c.text) << c.value;
}

// One memory panel entry as shown: number, separator, frame, value field, frame.
std::string PanelEntry(int cell) {
  // Three digits, the colon and the closing NUL need five bytes for cells 0 to 99.
  char number[8];
  snprintf(number, sizeof number, "%3d:", cell);
  return std::string(number) + "│  " + FormatCellValue(Machine.memory[cell]) + " │";
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override { StartWorkbench(KeyScript()); }
};

TEST_F(PanelTest, ValueFieldsOfCellsAndAccumulator) {
  struct Case {
    int16_t value;
    const char* field;  // the 8 columns of the value field
  };
  // The value ends one column before the right frame and grows to the left, so -32768 still fits
  // the eight columns with one blank on each side.
  const Case cases[] = {{0, "   0000 "},    {5, "   0005 "},     {-5, "  -0005 "},
                        {9999, "   9999 "}, {-9999, "  -9999 "}, {-32768, " -32768 "}};
  for (const Case& c : cases) {
    Machine.memory[3] = c.value;
    RedrawItem(3);
    EXPECT_TRUE(RowReads(51, 9, c.field)) << c.value;
    Machine.A = c.value;
    RedrawItem(ItemA);
    EXPECT_TRUE(RowReads(29, 7, c.field)) << c.value;
  }
  EXPECT_TRUE(RowReads(59, 9, "│"));  // the frame beside the field is untouched
  EXPECT_TRUE(RowReads(28, 7, "│"));
}

TEST_F(PanelTest, ProgramCounterBoxShowsTwoDigitsBetweenBlanks) {
  struct Case {
    int16_t p;
    const char* field;
  };
  // The box is six columns wide from column 32, and one-digit values get a leading zero: 7 reads "
  // 07 ".
  const Case cases[] = {{7, " 07 "}, {42, " 42 "}, {0, " 00 "}, {99, " 99 "}, {10, " 10 "}};
  for (const Case& c : cases) {
    Machine.P = c.p;
    RedrawItem(ItemP);
    EXPECT_TRUE(RowReads(32, 9, "┌────┐")) << c.p;
    EXPECT_TRUE(RowReads(32, 10, std::string("│") + c.field + "│")) << c.p;
    EXPECT_TRUE(RowReads(32, 11, "└────┘")) << c.p;
    EXPECT_EQ(CellColour(34, 10), "7/1");
  }
}

TEST_F(PanelTest, RedrawItemPlacesVisibleCellsAndSkipsTheRest) {
  ScrollMemoryPanel(10);
  ASSERT_EQ(FirstVisibleCell, 10);
  // The values change after the scroll, so the panel still shows the old ones and a redrawn field
  // is noticeable. Each cell gets its own value, such as -110 for cell 10, which shows a field
  // taken from the wrong cell.
  for (int i = 0; i < kMemoryCells; ++i) Machine.memory[i] = static_cast<int16_t>(-100 - i);
  struct Case {
    int item;
    bool drawn;
    int column, row;
  };
  // With cell 10 on top, the left column ends at cell 25 on row 21 and the right one runs from 26
  // to 41. Cells 9 and 42 are the nearest ones out of view, while -3 and 100 lie outside the
  // memory.
  const Case cases[] = {{9, false, 0, 0},   {42, false, 0, 0}, {-3, false, 0, 0},
                        {100, false, 0, 0}, {10, true, 51, 6}, {25, true, 51, 21},
                        {26, true, 69, 6},  {41, true, 69, 21}};
  for (const Case& c : cases) {
    const ScreenSnapshot before = Snapshot();
    RedrawItem(c.item);
    if (!c.drawn) {
      EXPECT_TRUE(SameScreen(before, Snapshot())) << "item " << c.item;
      continue;
    }
    const std::string field = "  -0" + std::to_string(100 + c.item) + " ";
    EXPECT_TRUE(RowReads(c.column, c.row, field)) << "item " << c.item;
    EXPECT_EQ(CellColour(c.column, c.row), "7/1");
  }
}

TEST_F(PanelTest, ScrollingClampsAndRedrawsTheSixteenRows) {
  struct Case {
    int start;
    int delta;
    int first;    // FirstVisibleCell afterwards
    bool redraw;  // whether the rows were drawn again
  };
  // The top cell stays within 0 to 68, because 68 + 31 = 99 is the last cell: 60 + 16 = 76 becomes
  // 68. A delta of 0 draws nothing, but any other delta redraws, even when clamping leaves the
  // position unchanged, as with 68 and 250.
  const Case cases[] = {{0, 0, 0, false},   {20, 0, 20, false},  {0, -1, 0, true},
                        {0, 250, 68, true}, {33, 250, 68, true}, {68, 250, 68, true},
                        {40, -80, 0, true}, {68, -80, 0, true},  {5, 16, 21, true},
                        {60, 16, 68, true}, {5, -16, 0, true}};
  for (int i = 0; i < kMemoryCells; ++i) Machine.memory[i] = static_cast<int16_t>(i * 11);
  for (const Case& c : cases) {
    FirstVisibleCell = static_cast<int16_t>(c.start);
    // Column 49 of row 6 is the colon after the first cell number, so the marker also breaks the
    // PanelEntry comparison if it survives.
    WriteAt(49, 6, ">");  // a marker, which a redraw of the rows wipes out
    const ScreenSnapshot before = Snapshot();
    ScrollMemoryPanel(c.delta);
    EXPECT_EQ(FirstVisibleCell, c.first) << c.start << " by " << c.delta;
    if (!c.redraw) {
      EXPECT_TRUE(SameScreen(before, Snapshot())) << c.start << " by " << c.delta;
      continue;
    }
    for (int r = 0; r < 16; ++r) {
      const int left = c.first + r;
      EXPECT_TRUE(RowReads(46, 6 + r, PanelEntry(left))) << c.start << " by " << c.delta;
      EXPECT_TRUE(RowReads(64, 6 + r, PanelEntry(left + 16))) << c.start << " by " << c.delta;
    }
  }
}

TEST_F(PanelTest, LastPageShowsCells68To99) {
  ScrollMemoryPanel(250);
  EXPECT_TRUE(RowReads(46, 6, " 68:"));
  EXPECT_TRUE(RowReads(64, 6, " 84:"));
  EXPECT_TRUE(RowReads(46, 21, " 83:"));
  EXPECT_TRUE(RowReads(64, 21, " 99:"));
}

TEST_F(PanelTest, OutputPanelReplaysTheStoredLines) {
  struct Case {
    int next;
    int shown;  // lines drawn
  };
  const Case cases[] = {{1, 0}, {4, 3}, {7, 6}};
  for (const Case& c : cases) {
    for (int i = 1; i <= 6; ++i) {
      ProgramOutput.lines[i] = "line " + std::to_string(i) + std::string(8, ' ');
    }
    ProgramOutput.next = c.next;
    DrawOutputPanel();
    for (int i = 1; i <= 6; ++i) {
      const std::string want =
          i <= c.shown ? "line " + std::to_string(i) + std::string(10, ' ') : std::string(15, ' ');
      EXPECT_TRUE(RowReads(28, 14 + i, want)) << "next " << c.next;
      EXPECT_EQ(CellColour(28, 14 + i), "7/2");
    }
    EXPECT_TRUE(RowReads(26, 14, std::string(19, ' ')));
    EXPECT_EQ(CellColour(26, 14), "0/6");
    EXPECT_TRUE(RowReads(28, 13, "Skærm:"));
  }
}

TEST_F(PanelTest, DrawingLeavesTheRememberedColoursAndTheWindow) {
  SetAndRememberColours(CurrentPalette.Normal);
  // The unary plus turns each lambda into a plain function pointer. Without it the list would hold
  // different types and auto could not deduce one.
  const auto calls = {+[] { DrawAccumulatorBox(); }, +[] { DrawProgramCounterBox(); },
                      +[] { DrawOutputPanel(); }, +[] { RedrawItem(5); },
                      +[] { ScrollMemoryPanel(3); }};
  for (auto call : calls) {
    call();
    // Drawing may switch colours or window on the way, but must restore both, or text written
    // afterwards would land elsewhere or in another colour.
    EXPECT_EQ(CurrentColours(), CurrentPalette.Normal);
    EXPECT_EQ(Console.windowLeft, 1);
    EXPECT_EQ(Console.windowBottom, 25);
  }
}

}  // namespace
}  // namespace kviro::test
