/*
 * Holds the shared machine, its mnemonics and the run-time-hook form of a step.
 */
#include "core/machine_state.h"

namespace kviro {

MachineState Machine;

const char* const MnemonicTable[kOpcodeCount] = {"TOM ", "STOP", "HENT", "GEM ", "ADD ",
                                                 "SUB ", "MULT", "DIV ", "IND ", "UD  ",
                                                 "HOP ", "HNUL", "HNEG"};

void ClearMachineState(MachineState& state) {
  state = MachineState{};
}

StepOutcome ExecuteStep(MachineState& state, const MachineHooks& hooks) {
  // The explicit template argument selects the template; a plain call would pick this overload and
  // recurse endlessly.
  return ExecuteStep<const MachineHooks>(state, hooks);
}

}  // namespace kviro
