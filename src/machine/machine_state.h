// The decimal machine: 100 cells of signed four-digit words, the accumulator A and the program
// counter P, and the execution of one instruction. Knows nothing of screens.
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

enum Opcode : int {
  OpTom = 0,
  OpStop = 1,
  OpHent = 2,
  OpGem = 3,
  OpAdd = 4,
  OpSub = 5,
  OpMult = 6,
  OpDiv = 7,
  OpInd = 8,
  OpUd = 9,
  OpHop = 10,
  OpHnul = 11,
  OpHneg = 12,
};

// Four characters each, blank-padded, in opcode order.
extern const char* const MnemonicTable[kOpcodeCount];

enum class StepOutcome { Continue, Stopped, DivisionByZero, Aborted };

struct DecodedInstruction {
  int opcode;   // w div 100, truncated toward zero
  int address;  // |w| mod 100
};

// Splits a word into its opcode and its address.
DecodedInstruction DecodeInstruction(int16_t word);

// Keeps A's sign and its last four decimal digits.
int32_t ReduceAccumulator(int32_t a);

// What one step tells the outside. Every pointer may be null.
struct MachineHooks {
  void* context = nullptr;
  void (*programCounterChanged)(void* context) = nullptr;
  void (*accumulatorChanged)(void* context) = nullptr;
  void (*cellChanged)(void* context, int cell) = nullptr;
  // Reads a number into the cell; returns true when the user ended the program instead.
  bool (*readInput)(void* context, int cell) = nullptr;
  void (*writeOutput)(void* context, int16_t value) = nullptr;
  void (*divisionByZero)(void* context) = nullptr;
};

// Executes the instruction at P once.
StepOutcome ExecuteStep(MachineState& state, const MachineHooks& hooks);

// A, P and all cells become 0.
void ClearMachineState(MachineState& state);

}  // namespace kviro
