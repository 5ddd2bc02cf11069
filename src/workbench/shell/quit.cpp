/*
 * Asks for confirmation in a message box and, on a yes, clears the screen, returns to the start
 * directory and restores cursor and glyphs. The result tells the menu loop whether to end.
 */
#include "workbench/shell/quit.h"

#include "core/texts.h"
#include "platform/cp865.h"
#include "platform/file_system.h"
#include "workbench/host/host_services.h"
#include "workbench/screen/dialog_boxes.h"
#include "workbench/screen/screen_services.h"

namespace kviro {

bool QuitProgram() {
  ClearMenuBar();
  ShowTitle(Cp(Tr("AFSLUT")));
  ShowMessageBox("", Cp(Tr("Ønsker du at afslutte")), Cp(Tr("KVIRO? (j/n)")), "", false);
  if (!AskYesNo()) {
    // The menu bar cleared above is not redrawn here; RunMenuLoop does that after a false.
    CloseMessageBox();
    return false;
  }
  FullScreen();
  SetAndRememberColours(CurrentPalette.Normal);
  ClearWindow();
  WriteText(Cp(Tr("KVIRO afsluttes, et øjeblik")));
  WriteText("\r\n");
  ChangeCurrentDirectory(StartDirectory);  // a directory that is gone is not reported
  SetAndRememberColours(CurrentPalette.Normal.bg, CurrentPalette.Normal.fg);
  ClearWindow();
  WriteText("\r\n");
  WriteText(Cp(Tr("KVIRO afsluttet")));
  WriteText("\r\n\r\n\r\n");
  ShowCursor();
  RestoreGlyphs();
  return true;
}

}  // namespace kviro
