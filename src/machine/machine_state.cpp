/*
 * Holds the machine and executes one instruction at a time on the state passed in. A step decodes
 * the word at P, moves P on, then acts on A, a cell or P, and tells the caller through whichever
 * hooks are set. The outcome says whether the caller may go on stepping.
 */
#include "machine/machine_state.h"

namespace kviro {

MachineState Machine;

const char* const MnemonicTable[kOpcodeCount] = {"TOM ", "STOP", "HENT", "GEM ", "ADD ",
                                                 "SUB ", "MULT", "DIV ", "IND ", "UD  ",
                                                 "HOP ", "HNUL", "HNEG"};

DecodedInstruction DecodeInstruction(int16_t word) {
  int w = word;
  // The sign stays with the opcode only: -1234 gives opcode -12 and address 34, and a negative
  // opcode matches no case in ExecuteStep.
  int address = (w < 0 ? -w : w) % 100;
  return DecodedInstruction{w / 100, address};
}

int32_t ReduceAccumulator(int32_t a) {
  // C++ remainder truncates toward zero, which is exactly the rule.
  return a % 10000;
}

void ClearMachineState(MachineState& state) {
  state = MachineState{};
}

StepOutcome ExecuteStep(MachineState& state, const MachineHooks& hooks) {
  // P must be within 0..99 here, as it indexes memory unchecked.
  const DecodedInstruction ins = DecodeInstruction(state.memory[state.P]);
  // P moves on before the instruction acts, so a jump simply overwrites it, and after STOP it
  // already names the following cell; 99 wraps to 0.
  state.P = static_cast<int16_t>(state.P == kMemoryCells - 1 ? 0 : state.P + 1);
  if (hooks.programCounterChanged) hooks.programCounterChanged(hooks.context);

  const int addr = ins.address;
  const int32_t m = state.memory[addr];
  switch (ins.opcode) {
    case OpStop:
      return StepOutcome::Stopped;
    case OpHent:
      state.A = m;
      if (hooks.accumulatorChanged) hooks.accumulatorChanged(hooks.context);
      break;
    case OpGem:
      state.memory[addr] = static_cast<int16_t>(state.A);
      if (hooks.cellChanged) hooks.cellChanged(hooks.context, addr);
      break;
    case OpAdd:
      state.A = ReduceAccumulator(state.A + m);
      if (hooks.accumulatorChanged) hooks.accumulatorChanged(hooks.context);
      break;
    case OpSub:
      state.A = ReduceAccumulator(state.A - m);
      if (hooks.accumulatorChanged) hooks.accumulatorChanged(hooks.context);
      break;
    case OpMult:
      // With both factors within four digits the product is at most 99980001, which fits 32 bits;
      // 9999 * 9999 reduces to 1.
      state.A = ReduceAccumulator(state.A * m);
      if (hooks.accumulatorChanged) hooks.accumulatorChanged(hooks.context);
      break;
    case OpDiv:
      if (m == 0) {
        if (hooks.divisionByZero) hooks.divisionByZero(hooks.context);
        // A keeps its old value, while P has already moved past the DIV.
        return StepOutcome::DivisionByZero;
      }
      state.A = ReduceAccumulator(state.A / m);
      if (hooks.accumulatorChanged) hooks.accumulatorChanged(hooks.context);
      break;
    case OpInd: {
      // Cleared before the hook runs, so the cell holds 0 if no number is stored; the change is
      // reported even when the input was aborted.
      state.memory[addr] = 0;
      bool aborted = hooks.readInput ? hooks.readInput(hooks.context, addr) : false;
      if (hooks.cellChanged) hooks.cellChanged(hooks.context, addr);
      if (aborted) return StepOutcome::Aborted;
      break;
    }
    case OpUd:
      if (hooks.writeOutput) hooks.writeOutput(hooks.context, static_cast<int16_t>(m));
      break;
    case OpHop:
      state.P = static_cast<int16_t>(addr);
      if (hooks.programCounterChanged) hooks.programCounterChanged(hooks.context);
      break;
    case OpHnul:
      if (state.A == 0) {
        state.P = static_cast<int16_t>(addr);
        if (hooks.programCounterChanged) hooks.programCounterChanged(hooks.context);
      }
      break;
    case OpHneg:
      if (state.A < 0) {
        state.P = static_cast<int16_t>(addr);
        if (hooks.programCounterChanged) hooks.programCounterChanged(hooks.context);
      }
      break;
    default:  // TOM and every opcode outside 1..12
      break;
  }
  return StepOutcome::Continue;
}

}  // namespace kviro
