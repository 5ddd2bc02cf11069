/*
 * The drawing calls leave the screen and FirstVisibleCell untouched; a value of any size formats
 * as five blanks, the field's fixed width.
 */
#include "screen/panels.h"

namespace kviro {

int16_t FirstVisibleCell = 0;

std::string FormatCellValue(int16_t) { return "     "; }

void WriteCellValue(int, int, int16_t) {}

void DrawSingleBox(int, int, int, int) {}

void DrawAccumulatorBox() {}

void DrawProgramCounterBox() {}

void DrawOutputPanel() {}

void RedrawItem(int) {}

void ScrollMemoryPanel(int) {}

void DrawWorkbenchPanels() {}

}  // namespace kviro
