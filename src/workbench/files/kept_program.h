// The program as it was last loaded, saved or started: while memory or registers differ from
// it, leaving the program loses work.
#pragma once

namespace kviro {

// Notes memory and registers as they are now as the kept program (a Load, a Save, a start).
void KeepMachineAsIs();

// Whether memory or registers differ from what was last loaded, saved or started.
bool MachineDiffersFromKept();

}  // namespace kviro
