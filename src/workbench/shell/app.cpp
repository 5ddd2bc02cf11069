#include "workbench/shell/app.h"

#include "core/texts.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "platform/file_system.h"
#include "workbench/files/current_file.h"
#include "workbench/files/kept_program.h"
#include "workbench/host/host_services.h"
#include "workbench/printing/listing.h"
#include "workbench/screen/dialog_boxes.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/menu_loop.h"
#include "workbench/shell/title_screen.h"

namespace kviro {

namespace {

// The program the next start-up begins with.
struct StartingProgram {
  bool given = false;
  MachineState state;
  std::string currentFileName;
  std::string systemPath;
};
StartingProgram Starting;

}  // namespace

void SetStartingProgram(const MachineState& state, const std::string& currentFileName,
                        const std::string& systemPath) {
  Starting = {true, state, currentFileName, systemPath};
}

void DrawWorkbench() {
  ClearWindow();
  DrawTitleBar();
  SetAndRememberColours(CurrentPalette.WorkArea);
  SetWindow(25, 6, 80, 21);
  ClearWindow();
  FullScreen();
  DrawWorkbenchPanels();
  ShowTitle(Menus[static_cast<int>(MenuId::Main)].title);
  DrawFrameLines();
  ShowMenuInfoLine();
}

int RunKviro() {
  ConsoleReset();
  // Save sees a write beyond the file size limit as a write error and keeps the old file.
  IgnoreFileSizeSignal();
  OpenPrinterChannel();
  HostCall159();
  ShowTitleScreen();

  SetAndRememberColours(7, 0);
  Console.breakCheck = false;
  FullScreen();
  ClearWindow();
  HideCursor();
  WriteAt(1, 1, Cp(Tr("KVIRO start, et øjeblik")));

  StartDirectory = GetCurrentDirectoryPath();
  CurrentDirectory = StartDirectory;

  SetupPalette(QueryDisplayKind());
  InstallGlyphs();
  InitialiseState();
  BuildDialogFrames();

  const bool programGiven = Starting.given;
  if (programGiven) {
    Machine = Starting.state;
    SetCurrentFile(Starting.currentFileName, Starting.systemPath);
    Starting = {};
  }
  KeepMachineAsIs();

  DrawWorkbench();
  // The cells as Load draws them (the start-up drawing shows every cell as 0).
  if (programGiven) {
    for (int cell = 0; cell < kMemoryCells; ++cell) RedrawItem(cell);
  }
  RunMenuLoop();
  return 0;
}

}  // namespace kviro
