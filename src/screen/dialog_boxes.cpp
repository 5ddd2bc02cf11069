/*
 * The box calls return without drawing or waiting for a key, and AskYesNo answers yes at once, so
 * callers never block here.
 */
#include "screen/dialog_boxes.h"

namespace kviro {

void BuildDialogFrames() {}

void OpenPromptBox(std::string_view) {}

void ClosePromptBox() {}

void OpenListBox(std::string_view) {}

void CloseListBox() {}

void ShowMessageBox(std::string_view, std::string_view, std::string_view, std::string_view, bool) {}

void CloseMessageBox() {}

void WaitForEsc() {}

bool AskYesNo() { return true; }

}  // namespace kviro
