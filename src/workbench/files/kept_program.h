// The program as it was last loaded, saved or started: while memory or registers differ from
// it, leaving the program loses work.
#pragma once

#include "core/machine_state.h"

namespace kviro {

// Notes memory and registers as they are now as the kept program (a Load, a Save, a start).
void KeepMachineAsIs();

// Whether memory or registers differ from what was last loaded, saved or started.
bool MachineDiffersFromKept();

// Memory and registers as last loaded, saved or started.
const MachineState& KeptMachine();

// Makes the next start note this state as the kept program instead of the one it starts with
// (a start that carries on unsaved work).
void KeepAtNextStart(const MachineState& state);

}  // namespace kviro
