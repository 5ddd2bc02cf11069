/*
 * Draws the work area's register boxes, output panel and memory panel from the values held in
 * Machine and ProgramOutput. RedrawItem sends an item number to the drawing it needs, and
 * ItemField turns a number into a screen place. The memory panel is a window of 32 cells starting
 * at FirstVisibleCell, so scrolling changes that value before drawing anything. Routines that pick
 * their own colours end with RestoreColours, while the small writing helpers use the colours
 * already set.
 */
#include "workbench/screen/panels.h"

#include <algorithm>
#include <string_view>

#include "core/machine_state.h"
#include "core/output_log.h"
#include "core/texts.h"
#include "core/value_formats.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "workbench/screen/screen_services.h"

namespace kviro {

int16_t FirstVisibleCell = 0;

namespace {

// The value fields of the registers: A's in column 29 of row 7, P's in column 33 of row 10.
constexpr int kAccumulatorColumn = 29;
constexpr int kAccumulatorRow = 7;
constexpr int kCounterColumn = 33;
constexpr int kCounterRow = 10;

// The memory panel: value fields start in columns 51 and 69, cell numbers in 46 and 64.
constexpr int kLeftValueColumn = 51;
constexpr int kRightValueColumn = 69;
constexpr int kLeftNumberColumn = 46;
constexpr int kRightNumberColumn = 64;
constexpr int kPanelTopRow = 6;
constexpr int kSeparatorOffset = 2;  // a cell's colon stands two columns left of its value field

// Writes one character at (column, row) in the current colours.
void WriteCharAt(int column, int row, char ch) {
  ConsoleGotoXY(column, row);
  ConsoleWriteChar(static_cast<uint8_t>(ch));
}

// Writes one panel row's cell number and separator: the number right-aligned in three columns.
void WriteCellNumber(int column, int row, int cell) {
  WriteNumberAt(column, row, cell, 3);
  // The number fills columns 46..48 on the left side, so the colon lands in column 49, the place
  // WriteCellSeparator later overwrites.
  WriteText(":");
}

}  // namespace

void WriteCellValue(int column, int row, int16_t value) {
  ConsoleGotoXY(column, row);
  ConsoleWrite(FormatCellField(value) + ' ');
}

// The position and size are those of the interior, and the frame lies one place outside it: the A
// box (29, 7, 8, 1) has its corners at columns 28 and 37, rows 6 and 8.
void DrawSingleBox(int column, int row, int width, int height) {
  const std::string bar(std::max(0, width), kSingleHorizontal);
  WriteAt(column - 1, row - 1, std::string(1, kSingleTopLeft) + bar + kSingleTopRight);
  for (int j = 0; j < height; ++j) {
    WriteCharAt(column - 1, row + j, kSingleVertical);
    WriteCharAt(column + width, row + j, kSingleVertical);
  }
  WriteAt(column - 1, row + height, std::string(1, kSingleBottomLeft) + bar + kSingleBottomRight);
}

void DrawAccumulatorBox() {
  SetColours(CurrentPalette.WorkArea);
  WriteAt(26, 7, "A:");
  DrawSingleBox(kAccumulatorColumn, kAccumulatorRow, 8, 1);
  WriteCellValue(kAccumulatorColumn, kAccumulatorRow, static_cast<int16_t>(Machine.A));
  RestoreColours();
}

// 7 gives " 07 " and 42 gives " 42 ". A value of 100 or more would take five columns and write
// over the right border of the P box.
std::string FormatProgramCounter(int p) {
  std::string text = " ";
  if (p >= 0 && p < 10) text += '0';
  text += std::to_string(p);
  text += ' ';
  return text;
}

void DrawProgramCounterBox() {
  SetColours(CurrentPalette.WorkArea);
  WriteAt(26, 10, "P:");
  DrawSingleBox(kCounterColumn, kCounterRow, 4, 1);
  WriteAt(kCounterColumn, kCounterRow, FormatProgramCounter(Machine.P));
  RestoreColours();
}

void DrawOutputPanel() {
  SetColours(CurrentPalette.WorkArea);
  WriteAt(28, 13, Cp(Tr("Skærm:")));
  SetWindow(26, 14, 44, 21);
  SetColours(CurrentPalette.OutputBorder);
  ClearWindow();
  // The inner window leaves a margin of the first one uncovered, and that margin is the border.
  SetWindow(kOutputColumn, kOutputRowBase + 1, kOutputColumn + kOutputInnerWidth - 1,
            kOutputRowBase + kOutputLines);
  SetColours(CurrentPalette.OutputPanel);
  ClearWindow();
  // WriteAt counts from the output window's corner, so the full screen must be back before the
  // lines are drawn.
  FullScreen();
  DrawOutputLines(1, std::clamp(ProgramOutput.next, 1, kOutputLines + 1) - 1);
  RestoreColours();
}

void DrawOutputLines(int first, int last) {
  // Only the first 15 characters of a line fall inside the inner area: longer ones are the
  // all-blank lines of the output reset.
  for (int i = first; i <= last; ++i) {
    WriteAt(kOutputColumn, kOutputRowBase + i,
            std::string_view(ProgramOutput.lines[i]).substr(0, kOutputInnerWidth));
  }
}

bool CellVisible(int cell) {
  const int d = cell - FirstVisibleCell;
  return cell >= 0 && cell < kMemoryCells && d >= 0 && d < kVisibleCells;
}

// The cell must be visible, which the callers check first. With FirstVisibleCell at 10, cell 30
// has d = 20 and so stands in the right column, row 6 + 4 = 10.
ScreenPlace ItemField(int item) {
  if (item == ItemA) return ScreenPlace{kAccumulatorColumn, kAccumulatorRow};
  if (item == ItemP) return ScreenPlace{kCounterColumn, kCounterRow};
  const int d = item - FirstVisibleCell;
  return ScreenPlace{d < kColumnCells ? kLeftValueColumn : kRightValueColumn,
                     kPanelTopRow + d % kColumnCells};
}

void DrawCellValue(int cell, int16_t value) {
  // Hidden cells are passed over silently, so a caller can redraw all cells without knowing the
  // scroll position.
  if (!CellVisible(cell)) return;
  const auto [column, row] = ItemField(cell);
  SetColours(CurrentPalette.WorkArea);
  WriteCellValue(column, row, value);
  RestoreColours();
}

void WriteCellSeparator(int cell, char ch) {
  if (!CellVisible(cell)) return;
  const auto [column, row] = ItemField(cell);
  SetColours(CurrentPalette.WorkArea);
  WriteAt(column - kSeparatorOffset, row, std::string_view(&ch, 1));
  RestoreColours();
}

void RedrawItem(int item) {
  if (item >= 0) {
    // The upper bound is tested here because memory is read before DrawCellValue can turn the cell
    // away.
    if (item < kMemoryCells) DrawCellValue(item, Machine.memory[item]);
  } else if (item == ItemA) {
    DrawAccumulatorBox();
  } else if (item == ItemP) {
    DrawProgramCounterBox();
  }
}

void ScrollMemoryPanel(int delta) {
  if (delta == 0) return;
  const int moved = static_cast<int>(FirstVisibleCell) + delta;
  // From 60, a delta of 16 gives 76 and is held at 68, where the last cell shown is 68 + 31 = 99.
  // The new value must be stored before the loop, as CellVisible and ItemField read it.
  FirstVisibleCell = static_cast<int16_t>(std::clamp(moved, 0, kLastFirstVisibleCell));
  const int first = FirstVisibleCell;
  for (int i = first; i < first + kColumnCells; ++i) {
    const int row = kPanelTopRow + (i - first);
    SetColours(CurrentPalette.WorkArea);
    WriteCellNumber(kLeftNumberColumn, row, i);
    RedrawItem(i);
    // RedrawItem has put the remembered colours back, so the work area's must be set again.
    SetColours(CurrentPalette.WorkArea);
    WriteCellNumber(kRightNumberColumn, row, i + kColumnCells);
    RedrawItem(i + kColumnCells);
  }
  RestoreColours();
}

// Draws cells 0..31 with zeros whatever the memory and the scroll hold; real values need
// RedrawItem afterwards. The grid uses the remembered colours, so the caller remembers the
// WorkArea pair first.
void DrawWorkbenchPanels() {
  DrawAccumulatorBox();
  DrawProgramCounterBox();
  DrawOutputPanel();
  const std::string frame(1, kSingleVertical);
  const std::string rest = frame + "   0000 " + frame;
  for (int r = 0; r < kColumnCells; ++r) {
    WriteCellNumber(kLeftNumberColumn, kPanelTopRow + r, r);
    WriteText(rest);
    WriteCellNumber(kRightNumberColumn, kPanelTopRow + r, r + kColumnCells);
    WriteText(rest);
  }
}

}  // namespace kviro
