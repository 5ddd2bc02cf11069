#include "core/step_history.h"

namespace kviro {

void StepHistory::Record(const MachineState& before, const OutputLog& logBefore,
                         const MachineState& after, const OutputLog& logAfter,
                         StepOutcome outcome) {
  Change change;
  change.a = before.A;
  change.p = before.P;
  change.outcome = outcome;
  // A step writes one cell at most (GEM, IND); one that holds what it held needs nothing back.
  for (int cell = 0; cell < kMemoryCells; ++cell) {
    if (before.memory[cell] != after.memory[cell]) {
      change.cell = static_cast<int8_t>(cell);
      change.cellWas = before.memory[cell];
      break;
    }
  }
  // A step writes one output line at most (UD, IND, division by 0), after a scroll when the
  // lines were full.
  bool wrote = logBefore.next != logAfter.next;
  for (int i = 1; i <= kOutputLines && !wrote; ++i) wrote = logBefore.lines[i] != logAfter.lines[i];
  if (wrote) {
    change.nextWas = static_cast<int8_t>(logBefore.next);
    change.lineWas = logBefore.lines[OutputLogFull(logBefore) ? 1 : logBefore.next];
  }
  steps_.push_back(std::move(change));
  if (steps_.size() > capacity_) steps_.pop_front();
}

UndoneStep StepHistory::Undo(MachineState& state, OutputLog& log) {
  UndoneStep undone;
  if (steps_.empty()) return undone;
  Change& change = steps_.back();
  undone.undone = true;
  undone.cell = change.cell;
  undone.outcome = change.outcome;
  state.A = change.a;
  state.P = change.p;
  if (change.cell >= 0) state.memory[change.cell] = change.cellWas;
  // The word at P as it was: an IND may have read into its own cell.
  const DecodedInstruction ins = DecodeInstruction(state.memory[change.p]);
  undone.read =
      ins.opcode == static_cast<int>(Opcode::Ind) && change.outcome == StepOutcome::Continue;
  if (change.nextWas != 0) {
    undone.output = true;
    if (change.nextWas > kOutputLines) {
      // The new line went in after a scroll: scroll back and put the oldest line back.
      for (int i = kOutputLines; i > 1; --i) log.lines[i] = log.lines[i - 1];
      log.lines[1] = std::move(change.lineWas);
    } else {
      log.lines[change.nextWas] = std::move(change.lineWas);
    }
    log.next = change.nextWas;
  }
  steps_.pop_back();
  return undone;
}

}  // namespace kviro
