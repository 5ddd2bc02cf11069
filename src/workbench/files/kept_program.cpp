#include "workbench/files/kept_program.h"

#include <algorithm>
#include <iterator>

namespace kviro {

namespace {

MachineState Kept;      // memory and registers as last loaded, saved or started
MachineState NextKept;  // what the next KeepMachineAsIs notes instead, when NextKeptGiven
bool NextKeptGiven = false;

}  // namespace

void KeepMachineAsIs() {
  Kept = NextKeptGiven ? NextKept : Machine;
  NextKeptGiven = false;
}

bool MachineDiffersFromKept() {
  return Machine.A != Kept.A || Machine.P != Kept.P ||
         !std::equal(std::begin(Machine.memory), std::end(Machine.memory), std::begin(Kept.memory));
}

const MachineState& KeptMachine() {
  return Kept;
}

void KeepAtNextStart(const MachineState& state) {
  NextKept = state;
  NextKeptGiven = true;
}

}  // namespace kviro
