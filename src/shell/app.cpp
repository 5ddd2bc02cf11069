/*
 * Takes the program from console reset through title page, palette and state to the workbench,
 * then stays in the menu loop until it returns.
 */
#include "shell/app.h"

#include "host/host_services.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "platform/file_system.h"
#include "printing/listing.h"
#include "screen/dialog_boxes.h"
#include "screen/panels.h"
#include "screen/screen_services.h"
#include "shell/menu_loop.h"
#include "shell/title_screen.h"

namespace kviro {

void DrawWorkbench() {
  ClearWindow();
  DrawTitleBar();
  SetAndRememberColours(CurrentPalette.WorkArea);
  // Limits the clear to 56 columns by 16 rows; FullScreen must follow, or later drawing would stay
  // inside this window.
  SetWindow(25, 6, 80, 21);
  ClearWindow();
  FullScreen();
  DrawWorkbenchPanels();
  ShowTitle("HOVEDMENU");
  DrawFrameLines();
  ShowMenuInfoLine();
}

int RunKviro() {
  ConsoleReset();
  OpenPrinterChannel();
  HostCall159();
  ShowTitleScreen();

  SetAndRememberColours(7, 0);
  Console.breakCheck = false;
  FullScreen();
  ClearWindow();
  HideCursor();
  WriteAt(1, 1, Cp("KVIRO start, et øjeblik"));

  StartDirectory = GetCurrentDirectoryPath();
  CurrentDirectory = StartDirectory;

  // Must come before DrawWorkbench, which takes its work area colours from the palette.
  SetupPalette(QueryDisplayKind());
  InstallGlyphs();
  InitialiseState();
  BuildDialogFrames();

  DrawWorkbench();
  RunMenuLoop();
  return 0;
}

}  // namespace kviro
