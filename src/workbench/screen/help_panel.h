// The table of instructions beside the work area, toggled with F1.
#pragma once

namespace kviro {

extern bool HelpShown;

// Draws the table of instructions in the help area.
void ShowHelpPanel();

// Blanks the help area in Normal colours.
void ClearHelpPanel();

// Shows the help panel when it is hidden, and takes it away when it is shown.
void ToggleHelpPanel();

}  // namespace kviro
