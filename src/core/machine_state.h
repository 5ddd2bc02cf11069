// The decimal machine: 100 cells of signed four-digit words, the accumulator A and the program
// counter P, and the execution of one instruction. Knows nothing of screens.
//
// How results are reported, here and in the whole tree:
// - An operation that can fail returns its outcome: no exceptions, no out-parameter flags, no
//   side variables. A bool (true: it succeeded) where there is one way to fail, otherwise an
//   enum class whose enumerator Ok means success. An outcome that is not a failure names its
//   cases (StepOutcome, EntryResult).
// - A value produced together with an outcome comes back in a small returned struct
//   ({value, result}), not through out-parameters.
// - Enumerators are CamelCase with no prefix (Continue, Stopped, Ok, Aborted); constants are
//   kCamelCase.
#pragma once

#include <cstdint>

namespace kviro {

constexpr int kMemoryCells = 100;
constexpr int kWordMax = 9999;    // cells and A stay within -9999..9999
constexpr int kOpcodeCount = 13;  // TOM..HNEG, the opcodes 0..12

struct MachineState {
  int16_t memory[kMemoryCells] = {};
  int32_t A = 0;
  int16_t P = 0;
};

// The one machine of the program.
extern MachineState Machine;

enum class Opcode : int {
  Tom = 0,
  Stop = 1,
  Hent = 2,
  Gem = 3,
  Add = 4,
  Sub = 5,
  Mult = 6,
  Div = 7,
  Ind = 8,
  Ud = 9,
  Hop = 10,
  Hnul = 11,
  Hneg = 12,
};

// Four characters each, blank-padded, in opcode order.
extern const char* const MnemonicTable[kOpcodeCount];

enum class StepOutcome { Continue, Stopped, DivisionByZero, Aborted };

struct DecodedInstruction {
  int opcode;   // w div 100, truncated toward zero
  int address;  // |w| mod 100
};

// Splits a word into its opcode and its address.
inline DecodedInstruction DecodeInstruction(int16_t word) {
  const int w = word;
  return DecodedInstruction{w / 100, (w < 0 ? -w : w) % 100};
}

// Keeps A's sign and its last four decimal digits (C++ remainder truncates toward zero, which
// is exactly the rule).
inline int32_t ReduceAccumulator(int32_t a) {
  return a % 10000;
}

// What a step tells the outside, as a compile-time parameter of ExecuteStep: a type with the
// members
//   void ProgramCounterChanged(MachineState&);
//   void AccumulatorChanged(MachineState&);
//   void CellChanged(MachineState&, int cell);
//   bool ReadInput(MachineState&, int cell);  // stores a number into state.memory[cell];
//                                             // false: the user ended the program instead
//   void WriteOutput(MachineState&, int16_t value);
//   void DivisionByZero(MachineState&);
// Each gets the state the step runs on.

// Hooks that do nothing: input leaves the cell at 0 and goes on.
struct NoHooks {
  void ProgramCounterChanged(MachineState&) {}
  void AccumulatorChanged(MachineState&) {}
  void CellChanged(MachineState&, int) {}
  bool ReadInput(MachineState&, int) { return true; }
  void WriteOutput(MachineState&, int16_t) {}
  void DivisionByZero(MachineState&) {}
};

// Executes the instruction at P once.
template <typename Hooks>
inline StepOutcome ExecuteStep(MachineState& state, Hooks& hooks) {
  const DecodedInstruction ins = DecodeInstruction(state.memory[state.P]);
  state.P = static_cast<int16_t>(state.P == kMemoryCells - 1 ? 0 : state.P + 1);
  hooks.ProgramCounterChanged(state);

  const int addr = ins.address;
  const int32_t m = state.memory[addr];
  switch (static_cast<Opcode>(ins.opcode)) {
    case Opcode::Stop:
      return StepOutcome::Stopped;
    case Opcode::Hent:
      state.A = m;
      hooks.AccumulatorChanged(state);
      break;
    case Opcode::Gem:
      state.memory[addr] = static_cast<int16_t>(state.A);
      hooks.CellChanged(state, addr);
      break;
    case Opcode::Add:
      state.A = ReduceAccumulator(state.A + m);
      hooks.AccumulatorChanged(state);
      break;
    case Opcode::Sub:
      state.A = ReduceAccumulator(state.A - m);
      hooks.AccumulatorChanged(state);
      break;
    case Opcode::Mult:
      state.A = ReduceAccumulator(state.A * m);
      hooks.AccumulatorChanged(state);
      break;
    case Opcode::Div:
      if (m == 0) {
        hooks.DivisionByZero(state);
        return StepOutcome::DivisionByZero;
      }
      state.A = ReduceAccumulator(state.A / m);
      hooks.AccumulatorChanged(state);
      break;
    case Opcode::Ind: {
      state.memory[addr] = 0;
      const bool stored = hooks.ReadInput(state, addr);
      hooks.CellChanged(state, addr);
      if (!stored) return StepOutcome::Aborted;
      break;
    }
    case Opcode::Ud:
      hooks.WriteOutput(state, static_cast<int16_t>(m));
      break;
    case Opcode::Hop:
      state.P = static_cast<int16_t>(addr);
      hooks.ProgramCounterChanged(state);
      break;
    case Opcode::Hnul:
      if (state.A == 0) {
        state.P = static_cast<int16_t>(addr);
        hooks.ProgramCounterChanged(state);
      }
      break;
    case Opcode::Hneg:
      if (state.A < 0) {
        state.P = static_cast<int16_t>(addr);
        hooks.ProgramCounterChanged(state);
      }
      break;
    default:  // TOM and every opcode outside 1..12
      break;
  }
  return StepOutcome::Continue;
}

// What a batch of steps came to: the outcome of its last step and how many steps ran.
struct BatchResult {
  StepOutcome outcome;
  uint32_t executed;
};

// Passes every hook on and notes that input was read.
template <typename Hooks>
struct BatchHooks {
  Hooks& hooks;
  bool inputRead = false;

  void ProgramCounterChanged(MachineState& s) { hooks.ProgramCounterChanged(s); }
  void AccumulatorChanged(MachineState& s) { hooks.AccumulatorChanged(s); }
  void CellChanged(MachineState& s, int cell) { hooks.CellChanged(s, cell); }
  bool ReadInput(MachineState& s, int cell) {
    inputRead = true;
    return hooks.ReadInput(s, cell);
  }
  void WriteOutput(MachineState& s, int16_t value) { hooks.WriteOutput(s, value); }
  void DivisionByZero(MachineState& s) { hooks.DivisionByZero(s); }
};

// Executes up to budget instructions (at least one); ends early after a step whose outcome is
// not Continue and after a step that read input, since the user has been at the keyboard.
template <typename Hooks>
inline BatchResult ExecuteSteps(MachineState& state, Hooks& hooks, uint32_t budget) {
  BatchHooks<Hooks> batchHooks{hooks};
  uint32_t executed = 0;
  do {
    ++executed;
    const StepOutcome outcome = ExecuteStep(state, batchHooks);
    if (outcome != StepOutcome::Continue) return BatchResult{outcome, executed};
    if (batchHooks.inputRead) break;
  } while (executed < budget);
  return BatchResult{StepOutcome::Continue, executed};
}

// The same hooks as function pointers, for a caller that wants to choose them at run time.
// Every pointer may be null: that hook then does what NoHooks does.
struct MachineHooks {
  void* context = nullptr;
  void (*programCounterChanged)(void* context, MachineState& state) = nullptr;
  void (*accumulatorChanged)(void* context, MachineState& state) = nullptr;
  void (*cellChanged)(void* context, MachineState& state, int cell) = nullptr;
  bool (*readInput)(void* context, MachineState& state, int cell) = nullptr;
  void (*writeOutput)(void* context, MachineState& state, int16_t value) = nullptr;
  void (*divisionByZero)(void* context, MachineState& state) = nullptr;

  void ProgramCounterChanged(MachineState& s) const {
    if (programCounterChanged) programCounterChanged(context, s);
  }
  void AccumulatorChanged(MachineState& s) const {
    if (accumulatorChanged) accumulatorChanged(context, s);
  }
  void CellChanged(MachineState& s, int cell) const {
    if (cellChanged) cellChanged(context, s, cell);
  }
  bool ReadInput(MachineState& s, int cell) const {
    return readInput ? readInput(context, s, cell) : true;
  }
  void WriteOutput(MachineState& s, int16_t value) const {
    if (writeOutput) writeOutput(context, s, value);
  }
  void DivisionByZero(MachineState& s) const {
    if (divisionByZero) divisionByZero(context, s);
  }
};

// Executes the instruction at P once, calling the hooks through their pointers.
StepOutcome ExecuteStep(MachineState& state, const MachineHooks& hooks);

// A, P and all cells become 0.
void ClearMachineState(MachineState& state);

}  // namespace kviro
