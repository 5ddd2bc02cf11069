// The register boxes, the output panel and the memory panel of the work area.
#pragma once

#include <cstdint>
#include <string>

namespace kviro {

constexpr int ItemA = -2;
constexpr int ItemP = -1;

// The cell shown at the top of the memory panel's left column, 0..68.
extern int16_t FirstVisibleCell;
constexpr int kLastFirstVisibleCell = 68;

// The 5-character text of a value: sign column and four digits.
std::string FormatCellValue(int16_t value);

// Writes the 8-column value field at (column, row) in the current colours.
void WriteCellValue(int column, int row, int16_t value);

// Draws a single-line frame around the interior rectangle, in the current colours.
void DrawSingleBox(int column, int row, int width, int height);

void DrawAccumulatorBox();
void DrawProgramCounterBox();
void DrawOutputPanel();

// Redraws one item: a visible cell's value field, the A box or the P box.
void RedrawItem(int item);

// Writes a value into a visible cell's value field, whatever the cell holds now.
void DrawCellValue(int cell, int16_t value);

// Moves FirstVisibleCell by delta (clamped to 0..68) and redraws the 16 panel rows.
void ScrollMemoryPanel(int delta);

// The start-up drawing of all panels.
void DrawWorkbenchPanels();

}  // namespace kviro
