// The table of instructions beside the work area, toggled with F1.
#pragma once

namespace kviro {

extern bool HelpShown;

void ShowHelpPanel();
void ClearHelpPanel();
void ToggleHelpPanel();

}  // namespace kviro
