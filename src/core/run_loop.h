// Running a program without the screen: the step loop of `kviro run` and `kviro test`, with the
// program's input and output going through a small Io record, and the check whether a program
// that reached its step limit is in a loop.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "core/machine_state.h"
#include "core/texts.h"

namespace kviro {

constexpr uint64_t kMostSteps = 1'000'000'000;  // the largest step limit of a run or a case
constexpr uint64_t kLoopSearchSteps = 1 << 20;  // steps the loop check may take after the limit

// How a run without the screen ended.
enum class RunEnd {
  Stopped,         // STOP
  DivisionByZero,  // DIV by a cell holding 0
  InputRanOut,     // IND with no input left
  StepLimit,       // the step limit was reached first
  Forbidden,       // an instruction of the forbidden set was executed
};

// The opcode a word executes as: every word outside 0..1299 (a negative one too) is a TOM.
inline int ExecutedOpcode(int16_t word) {
  const int opcode = word / 100;
  return opcode < 0 || opcode >= kOpcodeCount ? 0 : opcode;
}

// A set of opcodes, bit N for opcode N.
using OpcodeSet = uint16_t;

struct RunResult {
  RunEnd end = RunEnd::StepLimit;
  uint64_t steps = 0;  // instructions executed, the last one included
};

// The hooks of one step for an Io record, noting whether the step read input or wrote output.
// Io provides:
//   bool ReadInput(MachineState&, int cell)       stores the next input; false when none is left
//   void WriteOutput(MachineState&, int16_t value)
//   void DivisionByZero(MachineState&)
//   void CellChanged(MachineState&, int cell)     a cell was written (GEM, IND)
template <typename Io>
struct RunnerHooks {
  Io& io;
  bool touched = false;  // input was read or output written since it was last cleared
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

// How a run ends at a step's outcome other than Continue.
inline RunEnd EndOf(StepOutcome outcome) {
  switch (outcome) {
    case StepOutcome::Stopped:
      return RunEnd::Stopped;
    case StepOutcome::DivisionByZero:
      return RunEnd::DivisionByZero;
    case StepOutcome::Aborted:
      return RunEnd::InputRanOut;
    case StepOutcome::Continue:
      break;
  }
  return RunEnd::StepLimit;
}

// Runs the program from its P for at most maxSteps instructions.
template <typename Io>
RunResult RunMachine(MachineState& state, Io& io, uint64_t maxSteps) {
  RunnerHooks<Io> hooks{io};
  RunResult result;
  while (result.steps < maxSteps) {
    ++result.steps;
    const StepOutcome outcome = ExecuteStep(state, hooks);
    if (outcome != StepOutcome::Continue) {
      result.end = EndOf(outcome);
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

// Io for the loop check after the limit: no input (IND ends the search), output unseen.
struct SilentIo {
  bool ReadInput(MachineState&, int) { return false; }
  void WriteOutput(MachineState&, int16_t) {}
  void DivisionByZero(MachineState&) {}
  void CellChanged(MachineState&, int) {}
};

// Whether two machine states are the same in every cell and register.
inline bool SameMachineState(const MachineState& a, const MachineState& b) {
  return a.A == b.A && a.P == b.P && std::memcmp(a.memory, b.memory, sizeof a.memory) == 0;
}

// Brent's test over the states of a run: the tortoise waits at a state while the hare (the run)
// goes on, and jumps to the hare at powers of two; the hare meets it once it has gone round
// the loop.
class BrentWatch {
 public:
  explicit BrentWatch(const MachineState& start) : tortoise_(start) {}
  // Starts the test again from this state (after input or output).
  void Restart(const MachineState& state) {
    tortoise_ = state;
    power_ = 1;
    length_ = 0;
  }
  // Takes the state after one more step; true when it is the tortoise's (Period() then holds
  // the loop's length).
  bool Repeats(const MachineState& state) {
    ++length_;
    if (state.P == tortoise_.P && SameMachineState(state, tortoise_)) return true;
    if (length_ == power_) {
      tortoise_ = state;
      power_ *= 2;
      length_ = 0;
    }
    return false;
  }
  // The steps per round of the loop found.
  uint64_t Period() const { return length_; }

 private:
  MachineState tortoise_;
  uint64_t power_ = 1;
  uint64_t length_ = 0;
};

// Brent's test from the state given, for at most `budget` steps.
inline LoopFinding FindLoop(const MachineState& start, uint64_t budget) {
  MachineState hare = start;
  SilentIo io;
  RunnerHooks<SilentIo> hooks{io};
  BrentWatch watch(start);
  for (uint64_t steps = 0; steps < budget; ++steps) {
    if (ExecuteStep(hare, hooks) != StepOutcome::Continue || hooks.touched) return {};
    if (watch.Repeats(hare)) return {LoopCheck::Loop, watch.Period()};
  }
  return {};
}

// A run that watched for a loop, and what it found.
struct WatchedRun {
  RunResult run;
  LoopFinding loop;
  int forbiddenCell = 0;  // for Forbidden: the cell that held the instruction
  int forbiddenOpcode = 0;
};

// Runs a state on that a proven loop holds, without input or output, by the steps left over
// after the whole rounds between `steps` and the limit: the state the limit would leave.
inline void AdvanceToLimit(MachineState& state, uint64_t steps, uint64_t maxSteps,
                           uint64_t period) {
  SilentIo io;
  RunnerHooks<SilentIo> hooks{io};
  for (uint64_t rest = (maxSteps - steps) % period; rest > 0; --rest) ExecuteStep(state, hooks);
}

// Runs as RunMachine does with Brent's test beside the program, started again after every input
// and output. A program found in a loop would only go round it until the step limit, so the run
// ends there and then, leaving the state the limit would have left (what follows from the loop's
// period); one that reaches the limit is searched on for `budget` more steps. An instruction
// whose opcode is in `forbidden` ends the run once it is executed.
template <typename Io>
WatchedRun RunWatchingForLoops(MachineState& state, Io& io, uint64_t maxSteps, uint64_t budget,
                               OpcodeSet forbidden = 0) {
  RunnerHooks<Io> hooks{io};
  BrentWatch watch(state);
  WatchedRun watched;
  RunResult& result = watched.run;
  while (result.steps < maxSteps) {
    ++result.steps;
    const int cell = state.P;
    const int opcode = forbidden != 0 ? ExecutedOpcode(state.memory[cell]) : 0;
    const StepOutcome outcome = ExecuteStep(state, hooks);
    if (forbidden != 0 && ((forbidden >> opcode) & 1) != 0) {
      result.end = RunEnd::Forbidden;
      watched.forbiddenCell = cell;
      watched.forbiddenOpcode = opcode;
      return watched;
    }
    if (outcome != StepOutcome::Continue) {
      result.end = EndOf(outcome);
      return watched;
    }
    if (hooks.touched) {
      hooks.touched = false;
      watch.Restart(state);
    } else if (watch.Repeats(state)) {
      result.end = RunEnd::StepLimit;
      watched.loop = {LoopCheck::Loop, watch.Period()};
      AdvanceToLimit(state, result.steps, maxSteps, watch.Period());
      return watched;
    }
  }
  result.end = RunEnd::StepLimit;
  watched.loop = FindLoop(state, budget);
  return watched;
}

// What the loop check found, in the words of every report: "programmet er i en løkke (samme
// tilstand hvert 3. skridt)", or that none was proven as far as the check looks.
inline std::string LoopWords(const LoopFinding& loop) {
  if (loop.check == LoopCheck::Loop) {
    return Fill(TrN("programmet er i en løkke (samme tilstand hvert %1. skridt)", loop.period),
                {std::to_string(loop.period)});
  }
  return Fill(Tr("ingen løkke påvist inden for grænsen og %1 skridt efter den"),
              {std::to_string(kLoopSearchSteps)});
}

}  // namespace kviro
