#include "workbench/files/kept_program.h"

#include <algorithm>
#include <iterator>

#include "core/machine_state.h"

namespace kviro {

namespace {

MachineState Kept;  // memory and registers as last loaded, saved or started

}  // namespace

void KeepMachineAsIs() {
  Kept = Machine;
}

bool MachineDiffersFromKept() {
  return Machine.A != Kept.A || Machine.P != Kept.P ||
         !std::equal(std::begin(Machine.memory), std::end(Machine.memory), std::begin(Kept.memory));
}

}  // namespace kviro
