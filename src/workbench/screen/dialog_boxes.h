// The prompt box, the list box and the message box, their close operations that repair the
// workbench, and the two key waits.
#pragma once

#include <cstdint>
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

// Prepares the three box styles.
void BuildDialogFrames();

// Draws the prompt box over rows 5..7, columns 3..42, with its title on the top line; leaves
// DialogBox remembered.
void OpenPromptBox(std::string_view title);

// Repairs rows 5..7, columns 3..42: the frame line of row 5, the separator and the A box.
void ClosePromptBox();

// Draws the list box (columns 1..44, rows 7..21) with its title, and leaves the window on it.
void OpenListBox(std::string_view title);

// Repairs rows 6..21, columns 1..44: help area, separator, both register boxes and the output
// panel. Row 6 of the separator lies under the prompt box and is left to its close.
void CloseListBox();

// Draws the message box (columns 6..39, rows 9..12) with four centred texts, in alarm colours
// when asked; leaves the output window on it and beeps.
void ShowMessageBox(std::string_view line1, std::string_view line2, std::string_view line3,
                    std::string_view line4, bool alarm);

// Repairs rows 9..12, columns 6..39: help area, separator and the P box.
void CloseMessageBox();

// Reads keys until ESC; extended keys and all other keys are ignored without a sound.
void WaitForEsc();

// What a key answers to a yes/no question: in Danish J, j, Y, y are yes and N, n no; in English
// Y, y are yes and N, n no (the letters of "(j/n)" and "(y/n)").
enum class YesNoKey { Yes, No, Wrong };
YesNoKey AnswerOf(uint8_t key);

// Returns true for a yes and false for a no; beeps at every other key.
bool AskYesNo();

}  // namespace kviro
