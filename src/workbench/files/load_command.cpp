// The Load command: a name opens a program file, a mask lists the entries to pick from, and a
// name ending in "/" changes the directory.
#include <memory>
#include <string>
#include <utility>

#include "core/machine_state.h"
#include "core/path_names.h"
#include "core/program_file.h"
#include "core/texts.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "platform/file_system.h"
#include "workbench/files/current_file.h"
#include "workbench/files/file_commands.h"
#include "workbench/files/file_list.h"
#include "workbench/files/kept_program.h"
#include "workbench/screen/dialog_boxes.h"
#include "workbench/screen/line_input.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"

namespace kviro {

namespace {

// How one pass through the Load prompt ended: the file was opened, or why not.
enum class PassOutcome { Opened, FileNotFound, PathNotFound, OtherError, DirectoryChange, Cancel };

// The pass outcome of opening a file.
PassOutcome OutcomeOf(IoResult result) {
  switch (result) {
    case IoResult::Ok:
      return PassOutcome::Opened;
    case IoResult::FileNotFound:
      return PassOutcome::FileNotFound;
    case IoResult::PathNotFound:
      return PassOutcome::PathNotFound;
    default:
      return PassOutcome::OtherError;
  }
}

const char* const kLoadPrompt = N_("Load filnavn:");
const char* const kLoadStatus = N_("ESC: exit Load");

// Capitals for the letters a..z; a "\" becomes the separator "/".
void NormaliseLoadName(std::string& name) {
  name = AsciiUpper(name);
  name = WithSlashes(std::move(name));
}

// Shows an alarm box with an error text and waits for ESC.
void ShowErrorBox(const char* utf8) {
  ShowMessageBox(Cp(Tr(" FEJL ")), Cp(Tr(utf8)), Cp(Tr(" Tryk på ESC ")), "", true);
  WaitForEsc();
}

// Opens the prompt box again after a repair that covered its lower rows.
void ReopenPrompt() {
  OpenPromptBox(Cp(Tr(kLoadPrompt)));
  ShowStatus(Cp(Tr(kLoadStatus)));
}

// What the picker's choice came to: the outcome, the entry picked and, for an entry the search
// found, its system path (opened or entered by its own bytes, never through its shown name).
struct Choice {
  PassOutcome outcome = PassOutcome::Cancel;
  int chosen = 0;
  std::string systemPath;
};

// Lists the entries for the search name and lets the user pick one; sets the entry picked to
// the name to open or the directory to enter, and opens a picked file.
Choice ChooseFromList(const std::string& searchName, TextFile& file) {
  Choice choice;
  BuildFileEntries(searchName, true);
  ShowStatus(Cp(Tr("ESC: exit")));
  if (FileEntries.last < 0) {
    ShowMessageBox("", Cp(Tr("Ingen filer")), Cp(Tr(" Tryk på ESC ")), "", false);
    WaitForEsc();
    CloseMessageBox();
    return choice;
  }
  OpenListBox(searchName);
  const int picked = PickFile();
  if (picked < 0) return choice;
  choice.chosen = picked;
  const std::string directory = SplitPath(LoadName).directory;
  const std::string systemName = FileEntries.systemNames[picked];
  if (!systemName.empty()) choice.systemPath = SystemPathOfEntry(directory, systemName);
  SetFileEntry(picked, directory + FileEntries.entries[picked]);
  const std::string& entry = FileEntries.entries[picked];
  if (entry.back() == '/') {
    choice.outcome = PassOutcome::DirectoryChange;
  } else if (!choice.systemPath.empty()) {
    choice.outcome = OutcomeOf(OpenSystemTextForReading(choice.systemPath, file));
  } else {
    choice.outcome = OutcomeOf(OpenTextForReading(entry, file));
  }
  return choice;
}

// Enters the directory an entry ending in "/" names (by its system path when it has one) and
// reports a refusal.
void EnterDirectoryOf(const std::string& entry, const std::string& systemPath) {
  const std::string path = entry.substr(0, entry.size() - 1);
  const bool entered =
      systemPath.empty() ? ChangeCurrentDirectory(path) : ChangeToSystemDirectory(systemPath);
  if (!entered) {
    ClearStatus();
    ShowErrorBox(N_("Kan ikke finde directory"));
    CloseListBox();
  } else {
    CurrentDirectory = GetCurrentDirectoryPath();
    CloseListBox();
    ShowInfoLine(FileMenuInfoText());
  }
  ReopenPrompt();
  LoadName = kProgramMask;
}

// Reads the opened file into the machine and shows the result; true when it was loaded. The
// system path is the picked entry's (empty for a typed name).
bool ReadOpenedFile(TextFile& file, const std::string& name, const std::string& systemPath) {
  CloseListBox();
  ClosePromptBox();
  SetAndRememberColours(CurrentPalette.Normal);
  GotoXY(1, 4);
  ConsoleClearEol();
  WriteText(Cp(Tr("Loading")));
  if (ReadProgramFile(file, Machine).result == ProgramFileResult::Ok) {
    SetCurrentFile(CurrentNameOf(name), systemPath);
    KeepMachineAsIs();
    DrawAccumulatorBox();
    DrawProgramCounterBox();
    for (int cell = 0; cell < kMemoryCells; ++cell) RedrawItem(cell);
    ShowInfoLine(FileMenuInfoText());
    return true;
  }
  ClearStatus();
  ShowInfoLine(FileMenuInfoText());
  ShowMessageBox(Cp(Tr(" FEJL ")), Cp(Tr("Data ikke brugbare eller")), Cp(Tr("Fejl under læsning")),
                 Cp(Tr(" Tryk på ESC ")), true);
  WaitForEsc();
  CloseMessageBox();
  ShowStatus(Cp(Tr(kLoadStatus)));
  return false;
}

}  // namespace

bool LoadProgram() {
  ClearMenuBar();
  ShowTitle(Cp(Tr("LOAD")));
  ShowStatus(Cp(Tr(kLoadStatus)));
  OpenPromptBox(Cp(Tr(kLoadPrompt)));
  LoadName = kProgramMask;
  bool loaded = false;
  std::unique_ptr<TextFile> file;  // large: kept off the stack
  for (;;) {
    SetColours(CurrentPalette.DialogBox);
    const bool escaped = !EditLine(6, 6, LoadName, 34);
    NormaliseLoadName(LoadName);
    HideCursor();
    const bool wildcard = LoadName.find_first_of("?*") != std::string::npos;
    if (LoadName.empty() || escaped) break;
    if (LoadName == "/") LoadName += "/";  // "/" alone goes to the root

    Choice choice;
    if (LoadName.back() == '/') {
      SetFileEntry(0, LoadName);
      choice.outcome = PassOutcome::DirectoryChange;
    } else {
      const std::string searchName = LoadName + DefaultExtension(LoadName);
      file = std::make_unique<TextFile>();
      if (!wildcard) {
        SetFileEntry(0, searchName);
        choice.outcome = OutcomeOf(OpenTextForReading(searchName, *file));
        // A name too long for the default extension that names nothing is tried with ".KVR",
        // so a long program name can be typed without it.
        const std::string withExtension = searchName + kProgramExtension;
        if (choice.outcome == PassOutcome::FileNotFound &&
            SplitPath(searchName).extension.empty() &&
            OpenTextForReading(withExtension, *file) == IoResult::Ok) {
          SetFileEntry(0, withExtension);
          choice.outcome = PassOutcome::Opened;
        }
      } else {
        choice = ChooseFromList(searchName, *file);
      }
    }
    FullScreen();
    const PassOutcome outcome = choice.outcome;
    const std::string entry = FileEntries.entries[choice.chosen];
    if (outcome == PassOutcome::Opened) {
      loaded = ReadOpenedFile(*file, entry, choice.systemPath);
      break;
    }
    switch (outcome) {
      case PassOutcome::FileNotFound:
        ClearStatus();
        ShowErrorBox(N_("Fil findes ikke"));
        CloseListBox();
        ReopenPrompt();
        break;
      case PassOutcome::PathNotFound:
        ShowErrorBox(N_("Katalogsti findes ikke"));
        CloseListBox();
        ReopenPrompt();
        break;
      case PassOutcome::DirectoryChange:
        EnterDirectoryOf(entry, choice.systemPath);
        break;
      case PassOutcome::Cancel:
        CloseListBox();
        ReopenPrompt();
        break;
      default:
        ClearStatus();
        ShowErrorBox(N_("Fejl i filnavn"));
        if (wildcard) {
          // The entry was picked from the list box, which must go as well.
          CloseListBox();
          ReopenPrompt();
        } else {
          CloseMessageBox();
          ShowStatus(Cp(Tr(kLoadStatus)));
        }
        break;
    }
  }
  ClosePromptBox();
  if (loaded) {
    ClearStatus();
  } else {
    ShowStatus(Cp(Tr("ESC: retur til hovedmenu")));
  }
  return loaded;
}

}  // namespace kviro
