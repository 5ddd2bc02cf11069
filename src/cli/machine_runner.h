// Running a program without the screen: the step loop of `kviro run` and `kviro test`, with the
// program's input and output going through a small Io record, and the check whether a program
// that reached its step limit is in a loop.
#pragma once

#include <cstdint>
#include <cstring>

#include "machine/machine_state.h"

namespace kviro::cli {

// How a run without the screen ended.
enum class RunEnd {
  Stopped,         // STOP
  DivisionByZero,  // DIV by a cell holding 0
  InputRanOut,     // IND with no input left
  StepLimit,       // the step limit was reached first
};

struct RunResult {
  RunEnd end = RunEnd::StepLimit;
  uint64_t steps = 0;  // instructions executed, the last one included
};

// The hooks of one step for an Io record. Io provides:
//   bool ReadInput(MachineState&, int cell)       stores the next input; false when none is left
//   void WriteOutput(MachineState&, int16_t value)
//   void DivisionByZero(MachineState&)
//   void CellChanged(MachineState&, int cell)     a cell was written (GEM, IND)
template <typename Io>
struct RunnerHooks {
  Io& io;
  void ProgramCounterChanged(MachineState&) {}
  void AccumulatorChanged(MachineState&) {}
  void CellChanged(MachineState& state, int cell) { io.CellChanged(state, cell); }
  bool ReadInput(MachineState& state, int cell) { return io.ReadInput(state, cell); }
  void WriteOutput(MachineState& state, int16_t value) { io.WriteOutput(state, value); }
  void DivisionByZero(MachineState& state) { io.DivisionByZero(state); }
};

// Executes one instruction with the hooks: the one place that knows how ExecuteStep takes them.
template <typename Hooks>
class Stepper {
 public:
  Stepper(MachineState& state, Hooks& hooks) : state_(state), hooks_(hooks) {}
  StepOutcome Step() { return ExecuteStep(state_, hooks_); }

 private:
  MachineState& state_;
  Hooks& hooks_;
};

// Runs the program from its P for at most maxSteps instructions.
template <typename Io>
RunResult RunMachine(MachineState& state, Io& io, uint64_t maxSteps) {
  RunnerHooks<Io> hooks{io};
  Stepper<RunnerHooks<Io>> stepper(state, hooks);
  RunResult result;
  while (result.steps < maxSteps) {
    ++result.steps;
    switch (stepper.Step()) {
      case StepOutcome::Continue:
        continue;
      case StepOutcome::Stopped:
        result.end = RunEnd::Stopped;
        return result;
      case StepOutcome::DivisionByZero:
        result.end = RunEnd::DivisionByZero;
        return result;
      case StepOutcome::Aborted:
        result.end = RunEnd::InputRanOut;
        return result;
    }
  }
  result.end = RunEnd::StepLimit;
  return result;
}

// Whether a program is provably in a loop: from this state on, the whole machine state comes
// back without any input or output in between (Brent's cycle test, at most `budget` steps).
enum class LoopCheck { Loop, NoLoopFound };

struct LoopFinding {
  LoopCheck check = LoopCheck::NoLoopFound;
  uint64_t period = 0;  // instructions per round of the loop, for Loop
};

// Io for the loop check: any input, output or end stops the search.
struct SilentIo {
  bool touched = false;
  bool ReadInput(MachineState&, int) {
    touched = true;
    return false;
  }
  void WriteOutput(MachineState&, int16_t) { touched = true; }
  void DivisionByZero(MachineState&) { touched = true; }
  void CellChanged(MachineState&, int) {}
};

// Whether two machine states are the same in every cell and register.
inline bool SameMachineState(const MachineState& a, const MachineState& b) {
  return a.A == b.A && a.P == b.P && std::memcmp(a.memory, b.memory, sizeof a.memory) == 0;
}

// Brent's test from the state given: the hare runs ahead, the tortoise jumps to it at powers
// of two; they meet once the hare has gone round the loop.
inline LoopFinding FindLoop(const MachineState& start, uint64_t budget) {
  MachineState tortoise = start;
  MachineState hare = start;
  SilentIo io;
  RunnerHooks<SilentIo> hooks{io};
  Stepper<RunnerHooks<SilentIo>> stepper(hare, hooks);
  uint64_t power = 1;
  uint64_t length = 0;
  for (uint64_t steps = 0; steps < budget; ++steps) {
    if (stepper.Step() != StepOutcome::Continue || io.touched) return {};
    ++length;
    if (SameMachineState(tortoise, hare)) return {LoopCheck::Loop, length};
    if (length == power) {
      tortoise = hare;
      power *= 2;
      length = 0;
    }
  }
  return {};
}

// A run that watched for a loop, and what it found.
struct WatchedRun {
  RunResult run;
  LoopFinding loop;
};

// Passes the hooks on to an Io and notes input and output.
template <typename Io>
struct WatchingHooks {
  Io& io;
  bool touched = false;
  void ProgramCounterChanged(MachineState&) {}
  void AccumulatorChanged(MachineState&) {}
  void CellChanged(MachineState& state, int cell) { io.CellChanged(state, cell); }
  bool ReadInput(MachineState& state, int cell) {
    touched = true;
    return io.ReadInput(state, cell);
  }
  void WriteOutput(MachineState& state, int16_t value) {
    touched = true;
    io.WriteOutput(state, value);
  }
  void DivisionByZero(MachineState& state) { io.DivisionByZero(state); }
};

// Runs as RunMachine does with Brent's test beside the program, started again after every input
// and output: a program found in a loop would only reach the step limit, so the run ends there
// and then; one that reaches the limit is searched on for `budget` more steps.
template <typename Io>
WatchedRun RunWatchingForLoops(MachineState& state, Io& io, uint64_t maxSteps, uint64_t budget) {
  WatchingHooks<Io> hooks{io};
  Stepper<WatchingHooks<Io>> stepper(state, hooks);
  MachineState tortoise = state;
  uint64_t power = 1;
  uint64_t length = 0;
  WatchedRun watched;
  RunResult& result = watched.run;
  while (result.steps < maxSteps) {
    ++result.steps;
    switch (stepper.Step()) {
      case StepOutcome::Continue:
        break;
      case StepOutcome::Stopped:
        result.end = RunEnd::Stopped;
        return watched;
      case StepOutcome::DivisionByZero:
        result.end = RunEnd::DivisionByZero;
        return watched;
      case StepOutcome::Aborted:
        result.end = RunEnd::InputRanOut;
        return watched;
    }
    if (hooks.touched) {
      hooks.touched = false;
      tortoise = state;
      power = 1;
      length = 0;
      continue;
    }
    ++length;
    if (state.P == tortoise.P && SameMachineState(state, tortoise)) {
      result.end = RunEnd::StepLimit;
      watched.loop = {LoopCheck::Loop, length};
      return watched;
    }
    if (length == power) {
      tortoise = state;
      power *= 2;
      length = 0;
    }
  }
  result.end = RunEnd::StepLimit;
  watched.loop = FindLoop(state, budget);
  return watched;
}

}  // namespace kviro::cli
