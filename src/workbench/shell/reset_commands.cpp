/*
 * Clears the registers, the output log or the memory, and redraws the matching panel straight from
 * the changed state. Only clearing the memory needs a yes.
 */
#include "workbench/shell/reset_commands.h"

#include <string>

#include "core/machine_state.h"
#include "core/recorded_run.h"
#include "core/texts.h"
#include "platform/cp865.h"
#include "workbench/machine/program_io.h"
#include "workbench/screen/dialog_boxes.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"

namespace kviro {

void ResetRegisters() {
  Machine.A = 0;
  Machine.P = 0;
  DrawAccumulatorBox();
  DrawProgramCounterBox();
}

void ResetOutputPanel() {
  for (int i = 1; i <= 6; ++i) ProgramOutput.lines[i] = std::string(20, ' ');
  // The panel is drawn while next stands just past the sixth line; only then does it go back to 1.
  ProgramOutput.next = 7;
  DrawOutputPanel();
  ProgramOutput.next = 1;
}

void ResetMemory() {
  const ColourPair kept = RememberedColours;
  ShowMessageBox("", Cp(Tr("Ønsker du at slette")), Cp(Tr("maskinkode i lageret? (j/n)")), "",
                 false);
  const bool yes = AskYesNo();
  CloseMessageBox();
  if (yes) {
    SetAndRememberColours(CurrentPalette.WorkArea);
    for (int16_t& cell : Machine.memory) cell = 0;
    ++ProgramReplacements;
    FirstVisibleCell = 0;
    // Two columns of sixteen cells: i = 3 puts cells 3 and 19 in row 9.
    for (int i = 0; i < 16; ++i) {
      WriteNumberAt(46, 6 + i, i, 3);
      RedrawItem(i);
      WriteNumberAt(64, 6 + i, i + 16, 3);
      RedrawItem(i + 16);
    }
  }
  SetAndRememberColours(kept);
}

}  // namespace kviro
