// What a run of the workbench leaves to be traced afterwards: where it started, the numbers IND
// read and how far it went. The machine is deterministic, so that is the whole run.
#pragma once

#include <cstdint>
#include <vector>

#include "core/machine_state.h"

namespace kviro {

constexpr uint64_t kMostRecordedSteps = 100'000;  // a trace shows a run's first steps, up to this

// How a recorded run ended.
enum class RecordedEnd {
  Running,         // not ended yet
  ByUser,          // ESC before the program ended
  Stopped,         // STOP
  DivisionByZero,  // DIV by a cell holding 0
  InputAborted,    // ESC at IND's question
};

// Grows whenever memory gets another program (Load, the start-up's program, Nulstil Lager, a
// program put in from outside), so that what was known of the old one can be dropped.
extern uint32_t ProgramReplacements;

struct RecordedRun {
  MachineState start;
  std::vector<int16_t> inputs;  // what IND read, in order; at most kMostRecordedSteps of them
  uint64_t reads = 0;           // the numbers IND read, those beyond the first ones too
  uint64_t steps = 0;           // instructions executed
  RecordedEnd end = RecordedEnd::ByUser;
  bool recorded = false;  // a run was recorded
  uint32_t program = 0;   // which program it ran: ProgramReplacements at its start
};

}  // namespace kviro
