#include "workbench/machine/program_io.h"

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

constexpr int kInputColumn = 30;  // where the typed number starts, after ">>"

// Whether a key can start a number at the IND prompt.
bool StartsNumber(uint8_t key) {
  return (key >= '0' && key <= '9') || key == '+' || key == '-';
}

// Stores a padded text as the next output line and shows it: all six lines after a scroll.
void ShowNewOutputLine(std::string_view text) {
  const bool scrolls = OutputLogFull(ProgramOutput);
  const int line = AppendOutputLine(ProgramOutput, text);
  DrawOutputLines(scrolls ? 1 : line, line);
}

}  // namespace

void WriteOutputValue(int16_t value) {
  SetColours(CurrentPalette.OutputPanel);
  ShowNewOutputLine(
      PadOutputLine(value == kDivisionByZeroValue ? Tr("DIVISION MED 0") : std::to_string(value)));
  RestoreColours();
}

bool ReadInputValue(MachineState& state, int cell) {
  SetAndRememberColours(CurrentPalette.OutputPanel);
  if (OutputLogFull(ProgramOutput)) {
    ScrollOutputLog(ProgramOutput);
    DrawOutputLines(1, kOutputLines);
  }
  const int row = ProgramOutput.next + kOutputRowBase;

  ClearStatus();
  SetColours(CurrentPalette.Normal);
  WriteAt(1, 4, Cp(Tr("Maskinkoden IND venter på tal (se skærm)")));
  RestoreColours();
  WriteAt(kOutputColumn, row, ">>");
  ShowCursor();

  NumberEntry entry;  // ESC before a number: Cancelled, with no text
  bool finished = false;
  while (!finished) {
    // The scroll keys do nothing here; only F1 acts.
    const Key pressed = ReadCommandKey(kHelpKey);
    const uint8_t key = pressed.code;
    if (pressed.extended) {
      if (key != kScanF1) Beep();
    } else if (StartsNumber(key)) {
      // getinst keeps an out-of-range number's sign and last four digits.
      entry = getinst(kInputColumn, row, 0, key, false);
      if (entry.result == EntryResult::Accepted || entry.result == EntryResult::OutOfRange) {
        state.memory[cell] = entry.value;
      }
      finished = true;
    } else if (key == kKeyEnter || key == kKeySpace || key == kKeyBackspace) {
      Beep();
    } else if (key == kKeyEsc) {
      finished = true;
    } else {
      SetColours(CurrentPalette.Normal);
      HideCursor();
      WriteAt(1, 4, Cp(Tr("Maskinkoden IND kan kun læse helt tal -9999..9999 ")));
      PressAnyKey(true);
      RestoreColours();
      GotoXY(kInputColumn, row);
      ShowCursor();
    }
  }
  const EntryResult result = entry.result;
  if (result == EntryResult::NotANumber || result == EntryResult::Cancelled) {
    state.memory[cell] = 0;
  }
  ShowInfoLine({});  // IND runs from the main menu, where row 4 rests blank
  HideCursor();

  std::string line = ">>";
  line += result == EntryResult::Accepted ? std::to_string(state.memory[cell]) : entry.text;
  line = PadOutputLine(line);
  line.resize(kOutputLineWidth);  // the line never reaches past column 41
  ShowNewOutputLine(line);

  RedrawStatus();
  SetAndRememberColours(CurrentPalette.WorkArea);
  return result != EntryResult::Cancelled;
}

}  // namespace kviro
