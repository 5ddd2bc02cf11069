// A program put into the machine from outside the workbench (the page's source panel), while
// the workbench waits in its main menu.
#pragma once

#include "core/machine_state.h"

namespace kviro {

enum class PlaceResult { Ok, NotInMainMenu };

// Puts a program into memory and registers and shows it as Load does; the program has no file
// name yet. Refused unless the workbench waits in its main menu.
PlaceResult PlaceProgram(const MachineState& state);

}  // namespace kviro
