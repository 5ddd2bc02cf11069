// The prompt box, the list box and the message box, their close operations that repair the
// workbench, and the two key waits.
#pragma once

#include <string>
#include <string_view>

namespace kviro {

// One box style: three lines of equal length, each starting with a space on the box's first
// column, then the frame characters (code page 865).
struct DialogFrame {
  std::string top, middle, bottom;
};

extern DialogFrame PromptFrame;   // 39 columns, single lines
extern DialogFrame ListFrame;     // 43 columns, single lines
extern DialogFrame MessageFrame;  // 33 columns, double lines

// The longest list-box title shown; a longer one shows its last characters.
constexpr int kListTitleShown = 41;

void BuildDialogFrames();

// Draws the prompt box over rows 5..7, columns 3..42; leaves DialogBox remembered.
void OpenPromptBox(std::string_view title);
void ClosePromptBox();

// Leaves the output window on the box (columns 1..44, rows 7..21).
void OpenListBox(std::string_view title);
void CloseListBox();

// Leaves the output window on the box (columns 6..39, rows 9..12); beeps.
void ShowMessageBox(std::string_view line1, std::string_view line2, std::string_view line3,
                    std::string_view line4, bool alarm);
void CloseMessageBox();

// Returns when ESC has been read.
void WaitForEsc();

// Returns true for J, j, Y, y and false for N, n; beeps at every other key.
bool AskYesNo();

}  // namespace kviro
