#include "core/machine_state.h"
#include "core/path_names.h"
#include "core/program_file.h"
#include "core/texts.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "platform/file_system.h"
#include "workbench/files/current_file.h"
#include "workbench/files/file_commands.h"
#include "workbench/files/kept_program.h"
#include "workbench/screen/dialog_boxes.h"
#include "workbench/screen/line_input.h"
#include "workbench/screen/screen_services.h"

namespace kviro {

namespace {

const char* const kSaveStatus = N_("ESC: exit Save");

// Asks whether the existing file may be overwritten; true for yes.
bool ConfirmOverwrite() {
  ShowMessageBox("", Cp(Tr("Filen eksisterer allerede")), Cp(Tr(" overskrives (j/n)? ")), "",
                 false);
  const bool yes = AskYesNo();
  CloseMessageBox();
  ShowStatus(Cp(Tr(kSaveStatus)));
  return yes;
}

// Shows the alarm box " FEJL " with the given texts, waits for ESC and closes it.
void ShowSaveError(const std::string& line2, const std::string& line3, const std::string& line4) {
  ClearStatus();
  ShowMessageBox(Cp(Tr(" FEJL ")), line2, line3, line4, true);
  WaitForEsc();
  CloseMessageBox();
  ShowStatus(Cp(Tr(kSaveStatus)));
}

}  // namespace

void SaveProgram() {
  ClearMenuBar();
  ShowTitle(Cp(Tr("SAVE")));
  ShowStatus(Cp(Tr(kSaveStatus)));
  OpenPromptBox(Cp(Tr("Save filnavn:")));
  for (;;) {
    ShowCursor();
    SetColours(CurrentPalette.DialogBox);
    const LineEdit edit = EditLineTracked(6, 6, CurrentFileName, 34);
    const bool escaped = !edit.entered;
    CurrentFileName = AsciiUpper(CurrentFileName);
    HideCursor();
    RestoreColours();
    // The remembered bytes belong to the loaded file's proposal only: a typed name, even one
    // reading as its stand-ins, is a name of its own.
    if (edit.edited) CurrentFileSystemName.clear();
    if (escaped || CurrentFileName.empty()) break;

    // The unchanged proposal of a file whose name the code page cannot hold is that file,
    // reached by its own bytes; the stand-ins would name another one.
    const std::string& systemName = CurrentFileSystemName;
    const std::string fullName = CurrentFileName + DefaultExtension(CurrentFileName);
    ClearStatus();
    const bool exists = systemName.empty() ? EntryExists(fullName) : SystemEntryExists(systemName);
    if (exists && !ConfirmOverwrite()) continue;

    // A name ending in a separator names a directory, not a file: it would only make a hidden
    // ".KVR" there, which the user never asked for.
    const char last = CurrentFileName.back();
    TextFile file;
    const bool refused =
        last == '/' || last == '\\' ||
        (systemName.empty() ? CreateTextForWriting(fullName, file)
                            : CreateSystemTextForWriting(systemName, file)) != IoResult::Ok;
    if (refused) {
      ShowSaveError(Cp(Tr("Fejl ved skrivning på fil")), Cp(Tr(" Tryk på ESC ")), "");
      continue;
    }
    CurrentFileName = CurrentNameOf(fullName);
    SetAndRememberColours(CurrentPalette.Normal);
    GotoXY(1, 4);
    ConsoleClearEol();
    WriteText(Cp(Tr("Saving")));

    // The old file stays as it was unless the whole new one reached the disk.
    const bool writeError = FinishProgramFile(file, Machine) != SaveResult::Ok;
    ShowInfoLine(FileMenuInfoText());
    if (!writeError) KeepMachineAsIs();
    if (writeError)
      ShowSaveError(Cp(Tr("Fejl under skrivning på fil ")), "", Cp(Tr(" Tryk på ESC ")));
    break;
  }
  ClosePromptBox();
  ShowStatus(Cp(Tr("ESC: retur til hovedmenu")));
}

}  // namespace kviro
