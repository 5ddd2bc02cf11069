// Run and Steprun: executing the program in memory while the workbench shows what happens.
#pragma once

#include <cstdint>

#include "core/machine_state.h"
#include "core/recorded_run.h"

namespace kviro {

enum class RunMode { Run, Steprun };

constexpr uint32_t kFastestRun = 0;            // Run goes as fast as it can
constexpr uint32_t kMostRunSpeed = 1'000'000;  // instructions per second a paced Run may ask

// Sets the pace of Run in instructions per second (kFastestRun: as fast as it goes, showing the
// panels by frames); Steprun keeps its one instruction per key.
void SetRunSpeed(uint32_t instructionsPerSecond);

// The pace of Run now.
uint32_t RunSpeed();

// Lets Backspace in Steprun undo the last instruction (off: Backspace does nothing there).
void SetStepHistory(bool on);

// Whether Backspace in Steprun undoes the last instruction.
bool StepHistoryOn();

// The last step of Steprun: the machine before and after it and its outcome.
struct SteprunStep {
  MachineState before;
  MachineState after;
  StepOutcome outcome = StepOutcome::Continue;
  bool undone = false;  // Backspace undid it: the machine went from `after` back to `before`
  bool valid = false;   // false when the last run was a Run or has taken no step
};

// The last step the last Steprun took or undid.
const SteprunStep& LastSteprunStep();

// The last Run or Steprun, as far as it went (its undone steps left out).
const RecordedRun& LastRecordedRun();

// Runs the program in memory from the current P, continuously or step by step, and returns to
// the menu with the status line blank, the marker removed and Normal remembered.
void RunProgram(RunMode mode);

}  // namespace kviro
