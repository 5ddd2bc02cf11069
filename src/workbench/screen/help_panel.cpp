#include "workbench/screen/help_panel.h"

#include <array>
#include <string>

#include "core/machine_state.h"
#include "core/texts.h"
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

constexpr int kHelpInner = 17;  // the columns between the panel's side lines

// What each instruction does, in a word, for a language whose words are not the mnemonics.
std::array<const char*, kOpcodeCount> InstructionWords() {
  return {TrC("help panel", "intet"),  TrC("help panel", "stop"),    TrC("help panel", "hent"),
          TrC("help panel", "gem"),    TrC("help panel", "læg til"), TrC("help panel", "træk fra"),
          TrC("help panel", "gang"),   TrC("help panel", "del"),     TrC("help panel", "ind"),
          TrC("help panel", "ud"),     TrC("help panel", "hop"),     TrC("help panel", "hop A=0"),
          TrC("help panel", "hop A<0")};
}

// The opcode right-aligned in two columns.
std::string OpcodeText(int opcode) {
  return (opcode < 10 ? " " : "") + std::to_string(opcode);
}

// The text row of the panel for opcode i. In Danish the mnemonics are the words themselves:
// mnemonic in columns 8..11, opcode in 15..16. Another language puts `word`, its word for what
// the instruction does, beside them: mnemonic in columns 5..8, opcode in 10..11, the word from 13.
std::string InstructionRow(int opcode, const char* word) {
  std::string inner;
  if (CurrentLanguage() == "da") {
    inner = "    " + std::string(MnemonicTable[opcode]) + "   " + OpcodeText(opcode) + "    ";
  } else {
    inner = " " + std::string(MnemonicTable[opcode]) + " " + OpcodeText(opcode) + " " + Cp(word);
  }
  inner.resize(kHelpInner, ' ');
  return kSingleVertical + inner + kSingleVertical;
}

// The top row: the heading after two lines, the line drawn on to the corner.
std::string TopRow() {
  std::string inner = std::string(2, kSingleHorizontal) + Cp(Tr("Instruktioner"));
  inner.resize(kHelpInner, kSingleHorizontal);
  return kSingleTopLeft + inner + kSingleTopRight;
}

// The bottom row: how to take the panel away, framed by lines.
std::string BottomRow() {
  std::string inner = kSingleHorizontal + (" " + Cp(Tr("F1:slet hjælp")) + " ");
  inner.resize(kHelpInner, kSingleHorizontal);
  return kSingleBottomLeft + inner + kSingleBottomRight;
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
  WriteAt(kHelpColumn, kHelpTopRow, TopRow());
  WriteAt(kHelpColumn, kHelpTopRow + 1,
          std::string(1, kSingleVertical) + std::string(17, ' ') + kSingleVertical);
  const std::array<const char*, kOpcodeCount> words = InstructionWords();
  for (int i = 0; i < kOpcodeCount; ++i)
    WriteAt(kHelpColumn, kHelpTopRow + 2 + i, InstructionRow(i, words[i]));
  WriteAt(kHelpColumn, kHelpBottomRow, BottomRow());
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
