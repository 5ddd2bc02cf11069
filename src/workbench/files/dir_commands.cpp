// The Dir command, which lists the entries matching a mask, and the ChangeDir command.
#include <string>

#include "core/path_names.h"
#include "core/texts.h"
#include "platform/cp865.h"
#include "platform/file_system.h"
#include "workbench/files/current_file.h"
#include "workbench/files/file_commands.h"
#include "workbench/files/file_list.h"
#include "workbench/screen/dialog_boxes.h"
#include "workbench/screen/line_input.h"
#include "workbench/screen/screen_services.h"

namespace kviro {

namespace {

constexpr size_t kLongestProposal = 80;  // the most the line input field holds

// What ChangeDir proposes: the current directory, or "." (the same directory by another name)
// when its path is longer than the field holds or holds stand-ins for what the code page lacks,
// so that Enter on the proposal stays where it is and a path cut short or a stand-in never takes
// the user elsewhere.
std::string ChangeDirProposal() {
  const bool fits = CurrentDirectory.size() <= kLongestProposal;
  return fits && CurrentDirectoryConvertsExactly() ? CurrentDirectory : ".";
}

}  // namespace

void ShowDirectory() {
  ClearMenuBar();
  ShowTitle(Cp(Tr("DIR")));
  ShowStatus(Cp(Tr("ESC: exit Dir")));
  OpenPromptBox(Cp(Tr("Filmaske:")));
  std::string mask = kProgramMask;
  SetColours(CurrentPalette.DialogBox);
  const bool escaped = !EditLine(6, 6, mask, 34);
  mask = WithSlashes(mask);
  if (!mask.empty() && mask.back() == '/') mask += kProgramMask;  // a directory alone
  HideCursor();
  if (!escaped && !mask.empty()) {
    BuildFileEntries(mask + DefaultExtension(mask), false);
    ShowStatus(Cp(Tr("ESC: exit")));
    if (FileEntries.last < 0) {
      ShowMessageBox("", Cp(Tr("Ingen filer")), Cp(Tr(" Tryk på ESC ")), "", false);
      WaitForEsc();
    } else {
      OpenListBox(mask);
      ShowListing();
    }
  }
  FullScreen();
  CloseListBox();
  ClosePromptBox();
  ShowStatus(Cp(Tr("ESC: retur til hovedmenu")));
}

void ChangeDirectory() {
  ClearMenuBar();
  ShowTitle(Cp(Tr("ChangeDir")));
  std::string path = ChangeDirProposal();
  ShowStatus(Cp(Tr("ESC: exit ChangeDir")));
  OpenPromptBox(Cp(Tr("Ny directory:")));
  for (;;) {
    ShowCursor();
    SetColours(CurrentPalette.DialogBox);
    const bool escaped = !EditLine(6, 6, path, 34);
    HideCursor();
    RestoreColours();
    if (escaped || path.empty()) break;
    if (ChangeCurrentDirectory(WithSlashes(path))) {
      CurrentDirectory = GetCurrentDirectoryPath();
      ShowInfoLine(FileMenuInfoText());
      break;
    }
    ClearStatus();
    ShowMessageBox(Cp(Tr(" FEJL ")), Cp(Tr("Kan ikke finde directory")), Cp(Tr(" Tryk på ESC ")),
                   "", true);
    WaitForEsc();
    CloseMessageBox();
    ShowInfoLine(FileMenuInfoText());
    ShowStatus(Cp(Tr("ESC: exit ChangeDir")));
  }
  ClosePromptBox();
  ShowInfoLine(FileMenuInfoText());
  ShowStatus(Cp(Tr("ESC: retur til hovedmenu")));
}

}  // namespace kviro
