#include "machine/program_io.h"

#include "editor/number_entry.h"
#include "machine/machine_state.h"
#include "platform/cp865.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "screen/keyboard.h"
#include "screen/screen_services.h"

namespace kviro {

OutputLog ProgramOutput;

namespace {

// Output lines start in column 28; line i stands in row 14 + i; every line is 14 characters.
constexpr int kOutputColumn = 28;
constexpr int kOutputRowBase = 14;
constexpr size_t kOutputLineWidth = 14;
constexpr int kInputColumn = 30;  // where the typed number starts, after ">>"

// Pads a text with blanks on the right to the 14 characters of an output line.
std::string PadLine(std::string text) {
  if (text.size() < kOutputLineWidth) text.append(kOutputLineWidth - text.size(), ' ');
  return text;
}

// Whether a key can start a number at the IND prompt.
bool StartsNumber(uint8_t key) {
  return (key >= '0' && key <= '9') || key == '+' || key == '-';
}

}  // namespace

// Moves the lines up by one and redraws all six (only when next is 7).
void ScrollOutputLog() {
  ProgramOutput.next = 6;
  for (int i = 1; i <= 5; ++i) ProgramOutput.lines[i] = ProgramOutput.lines[i + 1];
  ProgramOutput.lines[6] = std::string(kOutputLineWidth, ' ');
  for (int i = 1; i <= 6; ++i) WriteAt(kOutputColumn, kOutputRowBase + i, ProgramOutput.lines[i]);
}

// Stores a padded text as the next line and shows it, scrolling when the log is full.
void AppendOutputLine(std::string_view text) {
  if (ProgramOutput.next > 6) ScrollOutputLog();
  const int line = ProgramOutput.next;
  ProgramOutput.lines[line] = std::string(text);
  WriteAt(kOutputColumn, kOutputRowBase + line, text);
  ProgramOutput.next = line + 1;
}

// The UD hook: writes a value (or "DIVISION MED 0" for 11111) as a new line.
void WriteOutputValue(int16_t value) {
  SetColours(CurrentPalette.OutputPanel);
  AppendOutputLine(
      PadLine(value == kDivisionByZeroValue ? "DIVISION MED 0" : std::to_string(value)));
  RestoreColours();
}

bool ReadInputValue(MachineState& state, int cell) {
  SetAndRememberColours(CurrentPalette.OutputPanel);
  if (ProgramOutput.next > 6) ScrollOutputLog();
  const int row = ProgramOutput.next + kOutputRowBase;

  ClearStatus();
  SetColours(CurrentPalette.Normal);
  WriteAt(1, 4, Cp("Maskinkoden IND venter på tal (se skærm)"));
  RestoreColours();
  WriteAt(kOutputColumn, row, ">>");
  ShowCursor();

  std::string entryText;
  EntryResult result = EntryResult::Cancelled;
  bool finished = false;
  while (!finished) {
    // The scroll keys do nothing here; only F1 acts.
    const Key pressed = ReadCommandKey(kHelpKey);
    const uint8_t key = pressed.code;
    if (pressed.extended) {
      if (key != kScanF1) Beep();
    } else if (StartsNumber(key)) {
      // getinst keeps an out-of-range number's sign and last four digits.
      const int16_t value = getinst(kInputColumn, row, 0, key, false, entryText, result);
      if (result == EntryResult::Accepted || result == EntryResult::OutOfRange) {
        state.memory[cell] = value;
      }
      finished = true;
    } else if (key == kKeyEnter || key == kKeySpace || key == kKeyBackspace) {
      Beep();
    } else if (key == kKeyEsc) {
      result = EntryResult::Cancelled;
      finished = true;
    } else {
      SetColours(CurrentPalette.Normal);
      HideCursor();
      WriteAt(1, 4, Cp("Maskinkoden IND kan kun læse helt tal -9999..9999 "));
      PressAnyKey(true);
      RestoreColours();
      GotoXY(kInputColumn, row);
      ShowCursor();
    }
  }
  if (result == EntryResult::NotANumber || result == EntryResult::Cancelled) {
    state.memory[cell] = 0;
  }
  ShowInfoLine({});  // IND runs from the main menu, where row 4 rests blank
  HideCursor();

  std::string line = ">>";
  line += result == EntryResult::Accepted ? std::to_string(state.memory[cell]) : entryText;
  line = PadLine(line);
  line.resize(kOutputLineWidth);  // the line never reaches past column 41
  AppendOutputLine(line);

  RedrawStatus();
  SetAndRememberColours(CurrentPalette.WorkArea);
  return result != EntryResult::Cancelled;
}

}  // namespace kviro
