// The register boxes, the output panel and the memory panel of the work area.
#pragma once

#include <cstdint>
#include <string>

#include "core/value_formats.h"

namespace kviro {

// The two register items beside the cells 0..99.
constexpr int ItemA = -2;
constexpr int ItemP = -1;

// The cell shown at the top of the memory panel's left column, 0..68.
extern int16_t FirstVisibleCell;
constexpr int kLastFirstVisibleCell = 68;
constexpr int kColumnCells = 16;                 // cells in each of the panel's two columns
constexpr int kVisibleCells = 2 * kColumnCells;  // cells the panel shows at a time

// A place on the screen, 1-based.
struct ScreenPlace {
  int column;
  int row;
};

// Whether a cell is one of the cells the memory panel shows now.
bool CellVisible(int cell);

// Where an item's value field starts: the A box, the P box, or a visible cell's field.
ScreenPlace ItemField(int item);

// The 4-character text of P in its box: a blank, two digits, a blank.
std::string FormatProgramCounter(int p);

// Writes one character in the separator column (the colon's place) of a visible cell.
void WriteCellSeparator(int cell, char ch);

// Writes the 8-column value field at (column, row) in the current colours.
void WriteCellValue(int column, int row, int16_t value);

// Draws a single-line frame around the interior rectangle, in the current colours.
void DrawSingleBox(int column, int row, int width, int height);

// Output line i stands from column 28 of row 14 + i, 15 columns wide.
constexpr int kOutputColumn = 28;
constexpr int kOutputRowBase = 14;
constexpr int kOutputInnerWidth = 15;

// Writes the output log's lines first..last at their places, in the current colours.
void DrawOutputLines(int first, int last);

// Draws the label "A:", the box around the accumulator and its value.
void DrawAccumulatorBox();

// Draws the label "P:", the box around the program counter and P as two digits.
void DrawProgramCounterBox();

// Draws the "Skærm:" label, the border and inner area, and replays the stored output lines.
void DrawOutputPanel();

// Redraws one item: a visible cell's value field, the A box or the P box.
void RedrawItem(int item);

// Writes a value into a visible cell's value field, whatever the cell holds now.
void DrawCellValue(int cell, int16_t value);

// Moves FirstVisibleCell by delta (clamped to 0..68) and redraws the 16 panel rows.
void ScrollMemoryPanel(int delta);

// The start-up drawing: both register boxes, the output panel and the 32 cells 0..31.
void DrawWorkbenchPanels();

}  // namespace kviro
