/*
 * The help calls draw nothing and leave HelpShown at its initial false.
 */
#include "screen/help_panel.h"

namespace kviro {

bool HelpShown = false;

void ShowHelpPanel() {}

void ClearHelpPanel() {}

void ToggleHelpPanel() {}

}  // namespace kviro
