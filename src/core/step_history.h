// Steps that can be undone: for each step what it changed, as it was before (A, P, the one cell
// it wrote, the output line it replaced), so that the machine and the output panel's lines go
// back one step at a time. The oldest steps are forgotten beyond a capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "core/machine_state.h"
#include "core/output_log.h"

namespace kviro {

constexpr size_t kMostUndoneSteps = 50'000;  // steps kept for undoing, the newest

// What an undone step had done.
struct UndoneStep {
  bool undone = false;  // false: there was no step to undo
  int cell = -1;        // the cell it had written, -1 for none
  bool output = false;  // it had written a line of the output panel
  StepOutcome outcome = StepOutcome::Continue;
  bool read = false;  // it was an IND that read a number
};

class StepHistory {
 public:
  explicit StepHistory(size_t capacity = kMostUndoneSteps) : capacity_(capacity) {}

  // Notes one step from the machine and output lines before it and after it.
  void Record(const MachineState& before, const OutputLog& logBefore, const MachineState& after,
              const OutputLog& logAfter, StepOutcome outcome);

  // Puts the machine and the output lines back as they were before the last noted step.
  UndoneStep Undo(MachineState& state, OutputLog& log);

  // The steps that can be undone.
  size_t Size() const { return steps_.size(); }

  // Forgets every step.
  void Clear() { steps_.clear(); }

 private:
  struct Change {
    int32_t a = 0;
    int16_t p = 0;
    int8_t cell = -1;  // the cell written, -1 for none
    int16_t cellWas = 0;
    int8_t nextWas = 0;  // the output log's next line before; 0: no line written
    StepOutcome outcome = StepOutcome::Continue;
    std::string lineWas;  // the line the new one replaced, or that a scroll pushed out
  };
  std::deque<Change> steps_;
  size_t capacity_;
};

}  // namespace kviro
