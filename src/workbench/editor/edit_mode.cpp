#include "workbench/editor/edit_mode.h"

#include <string>

#include "core/machine_state.h"
#include "core/texts.h"
#include "platform/cp865.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "workbench/editor/number_entry.h"
#include "workbench/screen/keyboard.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"

namespace kviro {

namespace {

constexpr int kLastCell = kMemoryCells - 1;

// The state of one Edit session: the cursor item, the cell it returns to from A or P, and the
// working copies of the two registers.
struct EditSession {
  int cursor = 0;
  int rememberedCell = 0;
  int16_t copyA = 0;
  int16_t copyP = 0;
};

EditSession Edit;  // the session of the Edit running now

// Whether an item is a memory cell.
bool IsCell(int item) {
  return item >= 0;
}

// Whether an item is A or P.
bool IsRegister(int item) {
  return item == ItemA || item == ItemP;
}

// Scrolls the memory panel by the least amount that shows the cursor's cell.
void KeepCursorVisible() {
  if (!IsCell(Edit.cursor)) return;
  if (Edit.cursor < FirstVisibleCell) {
    ScrollMemoryPanel(Edit.cursor - FirstVisibleCell);
  } else if (Edit.cursor > FirstVisibleCell + kVisibleCells - 1) {
    ScrollMemoryPanel(Edit.cursor - (FirstVisibleCell + kVisibleCells - 1));
  }
}

// Shows the item's current value in highlight colours, the text cursor on its first column.
void HighlightItem(int item) {
  const auto [column, row] = ItemField(item);
  HighlightOn();
  if (item == ItemP) {
    WriteAt(column, row, FormatProgramCounter(Edit.copyP));
  } else {
    WriteCellValue(column, row, item == ItemA ? Edit.copyA : Machine.memory[item]);
  }
  HighlightOff();
  GotoXY(column, row);
}

// Moves the cursor to the next item, from 99 round to cell 0 at the top of the panel.
void AdvanceCursor() {
  ++Edit.cursor;
  if (Edit.cursor > kLastCell) {
    Edit.cursor = 0;
    ScrollMemoryPanel(-80);
  }
  if (Edit.cursor > FirstVisibleCell + kVisibleCells - 1) ScrollMemoryPanel(1);
}

// Puts the cursor on a register, noting the cell it comes from.
void MoveToRegister(int item) {
  RedrawItem(Edit.cursor);
  if (IsCell(Edit.cursor)) Edit.rememberedCell = Edit.cursor;
  Edit.cursor = item;
}

// Reads a number into the item under the cursor, starting with the key that opened the field.
void EnterNumber(uint8_t firstKey) {
  const auto [column, row] = ItemField(Edit.cursor);
  const NumberEntry entry = getinst(column, row, Edit.cursor == ItemP ? 4 : 8, firstKey, true);
  const int16_t value = entry.value;
  HighlightOff();
  HideCursor();
  switch (entry.result) {
    case EntryResult::Accepted:
      if (IsCell(Edit.cursor)) {
        Machine.memory[Edit.cursor] = value;
        RedrawItem(Edit.cursor);
        AdvanceCursor();
      } else {
        if (Edit.cursor == ItemA) {
          Edit.copyA = value;
        } else {
          Edit.copyP = value;
        }
        Machine.A = Edit.copyA;
        Machine.P = Edit.copyP;
        RedrawItem(Edit.cursor);
        Edit.cursor = Edit.rememberedCell;
      }
      break;
    case EntryResult::Cancelled:
      RedrawItem(Edit.cursor);
      break;
    case EntryResult::OutOfRange:
      ShowInfoMessage(Edit.cursor == ItemP ? Cp(Tr(" Tilladt værdier for P er 0..99 "))
                                           : Cp(Tr(" Tilladt talområde er -9999..9999 ")));
      PressAnyKey(true);
      break;
    case EntryResult::NotANumber:
      ShowInfoMessage(Cp(Tr(" Der må kun indtastes tal ")));
      PressAnyKey(true);
      break;
  }
}

// Acts on an extended key by its scan code.
void ExtendedKey(uint8_t scan) {
  switch (scan) {
    case kScanRight:
    case kScanLeft:
      RedrawItem(Edit.cursor);
      if (IsRegister(Edit.cursor)) {
        Edit.cursor = Edit.rememberedCell;
      } else if (Edit.cursor < FirstVisibleCell + kColumnCells) {
        Edit.cursor += kColumnCells;
      } else {
        Edit.cursor -= kColumnCells;
      }
      break;
    case kScanUp:
      RedrawItem(Edit.cursor);
      if (IsRegister(Edit.cursor)) {
        Edit.cursor = -3 - Edit.cursor;
      } else {
        if (Edit.cursor > 0) --Edit.cursor;
        if (Edit.cursor < FirstVisibleCell) ScrollMemoryPanel(-1);
      }
      break;
    case kScanDown:
      RedrawItem(Edit.cursor);
      if (IsRegister(Edit.cursor)) {
        Edit.cursor = -3 - Edit.cursor;
      } else {
        if (Edit.cursor < kLastCell) ++Edit.cursor;
        if (Edit.cursor > FirstVisibleCell + kVisibleCells - 1) ScrollMemoryPanel(1);
      }
      break;
    case kScanPgDn:
      HideCursor();
      RedrawItem(Edit.cursor);
      ScrollMemoryPanel(kColumnCells);
      if (Edit.cursor < FirstVisibleCell) Edit.cursor = FirstVisibleCell;
      break;
    case kScanPgUp:
      HideCursor();
      RedrawItem(Edit.cursor);
      ScrollMemoryPanel(-kColumnCells);
      if (Edit.cursor > FirstVisibleCell + kVisibleCells - 1) {
        Edit.cursor = FirstVisibleCell + kVisibleCells - 1;
      }
      break;
    case kScanF1:  // the help panel, toggled as the key was read
    case kScanF5:
      break;
    default:
      Beep();
      break;
  }
}

// Acts on a plain key; returns true when it ends Edit.
bool PlainKey(uint8_t key) {
  switch (key) {
    case kKeyEsc:
      HideCursor();
      RedrawItem(Edit.cursor);
      return true;
    case kKeyEnter:
      HideCursor();
      RedrawItem(Edit.cursor);
      AdvanceCursor();
      return false;
    case 'A':
    case 'a':
      MoveToRegister(ItemA);
      return false;
    case 'P':
    case 'p':
      MoveToRegister(ItemP);
      return false;
    default:
      break;
  }
  if (key == '+' || key == '-' || (key >= '0' && key <= '9')) {
    EnterNumber(key);
  } else {
    Beep();
  }
  return false;
}

}  // namespace

std::string EditStatusText() {
  return std::string("\x18\x19\x1A\x1B") +
         Cp(Tr(" A og P: flytter markør;   instruktion tastes som tal;   ESC: afslutter Edit"));
}

void EditMode() {
  ClearMenuBar();
  ShowTitle(Cp(Tr("EDIT")));
  ShowStatus(EditStatusText());
  Edit = EditSession{};
  Edit.cursor = FirstVisibleCell;
  Edit.rememberedCell = FirstVisibleCell;
  Edit.copyA = static_cast<int16_t>(Machine.A);
  Edit.copyP = Machine.P;
  SetAndRememberColours(CurrentPalette.WorkArea);
  bool done = false;
  while (!done) {
    KeepCursorVisible();
    ShowCursor();
    HighlightItem(Edit.cursor);
    const Key key = ReadCommandKey(kHelpKey);
    if (key.extended) {
      ExtendedKey(key.code);
    } else {
      done = PlainKey(key.code);
    }
  }
  SetAndRememberColours(CurrentPalette.Normal);
  ClearStatus();
}

}  // namespace kviro
