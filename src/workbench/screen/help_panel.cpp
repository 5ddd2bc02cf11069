#include "workbench/screen/help_panel.h"

#include <string>

#include "core/machine_state.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "workbench/screen/screen_services.h"

namespace kviro {

bool HelpShown = false;

namespace {

// The help panel covers columns 3..21 of rows 6..21; the cleared help area is columns 3..22.
constexpr int kHelpColumn = 3;
constexpr int kHelpTopRow = 6;
constexpr int kHelpBottomRow = 21;
constexpr int kHelpAreaRight = 22;

// The text row of the panel for opcode i: mnemonic in columns 8..11, opcode in 15..16.
std::string InstructionRow(int opcode) {
  std::string row(1, kSingleVertical);
  row += "    ";
  row += MnemonicTable[opcode];
  row += "   ";
  if (opcode < 10) row += ' ';
  row += std::to_string(opcode);
  row += "    ";
  row += kSingleVertical;
  return row;
}

// The cursor's absolute position, to put it back after drawing.
struct CursorSpot {
  int x, y;
};

// Notes where the text cursor stands.
CursorSpot NoteCursor() {
  return CursorSpot{Console.cursorX, Console.cursorY};
}

// Puts the text cursor back at a noted place, with the whole screen as the window.
void PutCursorBack(CursorSpot spot) {
  FullScreen();
  GotoXY(spot.x, spot.y);
}

}  // namespace

void ShowHelpPanel() {
  const CursorSpot spot = NoteCursor();
  SetColours(CurrentPalette.HelpBox);
  const std::string bar2(2, kSingleHorizontal);
  WriteAt(kHelpColumn, kHelpTopRow,
          std::string(1, kSingleTopLeft) + bar2 + "Instruktioner" + bar2 + kSingleTopRight);
  WriteAt(kHelpColumn, kHelpTopRow + 1,
          std::string(1, kSingleVertical) + std::string(17, ' ') + kSingleVertical);
  for (int i = 0; i < kOpcodeCount; ++i)
    WriteAt(kHelpColumn, kHelpTopRow + 2 + i, InstructionRow(i));
  WriteAt(kHelpColumn, kHelpBottomRow, Cp("└─ F1:slet hjælp ─┘"));
  RestoreColours();
  HelpShown = true;
  PutCursorBack(spot);
}

void ClearHelpPanel() {
  const CursorSpot spot = NoteCursor();
  SetWindow(kHelpColumn, kHelpTopRow, kHelpAreaRight, kHelpBottomRow);
  SetColours(CurrentPalette.Normal);
  ClearWindow();
  FullScreen();
  RestoreColours();
  HelpShown = false;
  PutCursorBack(spot);
}

void ToggleHelpPanel() {
  if (HelpShown) {
    ClearHelpPanel();
  } else {
    ShowHelpPanel();
  }
}

}  // namespace kviro
