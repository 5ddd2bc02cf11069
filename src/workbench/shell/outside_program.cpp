#include "workbench/shell/outside_program.h"

#include "workbench/files/current_file.h"
#include "workbench/screen/panels.h"
#include "workbench/shell/menu_loop.h"

namespace kviro {

PlaceResult PlaceProgram(const MachineState& state) {
  if (!WaitingInMainMenu()) return PlaceResult::NotInMainMenu;
  Machine = state;
  // The file Save would write belongs to the program that was here before.
  SetCurrentFile({}, {});
  DrawAccumulatorBox();
  DrawProgramCounterBox();
  for (int cell = 0; cell < kMemoryCells; ++cell) RedrawItem(cell);
  return PlaceResult::Ok;
}

}  // namespace kviro
