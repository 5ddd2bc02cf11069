// What one instruction did, in words with its values, for the line beside the screen after a
// step: "HENT 50: A = celle 50 = 17", "HNUL 12: A er 0, P = 12", "IND 20: celle 20 = 5 (læst)".
#pragma once

#include <string>

#include "core/machine_state.h"

namespace kviro {

// The line of a step from the state before it, the state after it and its outcome (UTF-8).
std::string DescribeStep(const MachineState& before, const MachineState& after,
                         StepOutcome outcome);

}  // namespace kviro
