#include "workbench/editor/number_entry.h"

#include "core/texts.h"
#include "platform/cp865.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "workbench/screen/keyboard.h"
#include "workbench/screen/screen_services.h"

namespace kviro {

namespace {

// The rules of one field width: how many characters it takes, its range and how many columns
// it blanks after the first key.
struct FieldRules {
  size_t maxLength;
  int low;
  int high;
  int blanks;
  bool known;  // false for a width no caller should pass: the rules of a value field then
};

// The rules for a field width.
FieldRules RulesFor(int fieldWidth) {
  switch (fieldWidth) {
    case 8:
      return {5, -kEntryValueMax, kEntryValueMax, 7, true};
    case 4:
      return {2, 0, kEntryCounterMax, 3, true};
    case 0:
      return {5, -kEntryValueMax, kEntryValueMax, 0, true};
    default:
      return {5, -kEntryValueMax, kEntryValueMax, 7, false};
  }
}

// Whether a key may stand in the field: a sign or a digit.
bool IsEntryKey(uint8_t key) {
  return key == '+' || key == '-' || (key >= '0' && key <= '9');
}

// Takes the last character off the field, on screen and in the text.
void RemoveLastCharacter(int column, int row, std::string& entryText) {
  const int n = static_cast<int>(entryText.size());
  GotoXY(column + n - 1, row);
  WriteText(" ");
  GotoXY(column + n - 1, row);
  entryText.pop_back();
}

}  // namespace

NumberEntry getinst(int column, int row, int fieldWidth, uint8_t firstKey, bool highlight) {
  NumberEntry entry;
  std::string& entryText = entry.text;
  GotoXY(column, row);
  if (highlight) HighlightOn();
  WriteText(std::string(1, static_cast<char>(firstKey)));

  const FieldRules rules = RulesFor(fieldWidth);
  if (!rules.known) {
    const ColourPair fieldColours = CurrentColours();
    ShowInfoMessage(Cp(Tr("Programmeringsfejl i getinst")));
    PressAnyKey(true);
    // carry on as a value field, back in the field's place and colours
    GotoXY(column + 1, row);
    SetColours(fieldColours);
  }
  if (rules.blanks > 0) WriteText(std::string(rules.blanks, ' '));
  GotoXY(column + 1, row);
  entryText.assign(1, static_cast<char>(firstKey));

  bool cancelled = false;
  for (;;) {
    const Key pressed = ReadWholeKey();
    const uint8_t key = pressed.code;
    if (pressed.extended) {
      if (key == kScanLeft && !entryText.empty()) {
        RemoveLastCharacter(column, row, entryText);
      } else {
        Beep();
      }
    } else if (IsEntryKey(key)) {
      if (entryText.size() < rules.maxLength) {
        entryText.push_back(static_cast<char>(key));
        WriteText(std::string(1, static_cast<char>(key)));
      } else {
        Beep();
      }
    } else if (key == kKeyBackspace) {
      if (!entryText.empty()) {
        RemoveLastCharacter(column, row, entryText);
      } else {
        Beep();
      }
    } else if (key == kKeyEsc) {
      cancelled = true;
      break;
    } else if (key == kKeyEnter) {
      cancelled = entryText.empty();
      break;
    } else {
      Beep();
    }
  }

  if (cancelled) {
    entry.result = EntryResult::Cancelled;
    return entry;
  }
  const EnteredNumber entered = ClassifyEnteredNumber(entryText, rules.low, rules.high);
  entry.value = entered.value;
  entry.result = entered.result;
  return entry;
}

void PressAnyKey(bool beep) {
  SetColours(CurrentPalette.Normal.bg, CurrentPalette.Normal.fg);
  WriteText(Cp(Tr(" - Tryk på en tast ")));
  RestoreColours();
  if (beep) Beep();
  ReadWholeKey();
  LastKey = kKeySpace;
  ShowInfoLine({});  // Edit and IND run from the main menu, where row 4 rests blank
}

}  // namespace kviro
