// The yardstick for the machine core: a plain switch interpreter of the same instruction set,
// A and P in locals, no hooks. IND leaves its cell at 0; UD's values are summed.
#pragma once

#include <cstdint>

#include "core/machine_state.h"

namespace kviro::bench {

// What a run of the reference came to.
struct ReferenceRun {
  uint64_t executed;  // instructions, the last one included
  int32_t outputSum;  // the sum of UD's values, so that they count as used
};

// Runs the machine until STOP or a division by zero.
inline ReferenceRun RunReferenceInterpreter(MachineState& state) {
  int16_t* const memory = state.memory;
  int32_t a = state.A;
  int p = state.P;
  uint64_t executed = 0;
  int32_t outputSum = 0;
  for (;;) {
    const int w = memory[p];
    const int opcode = w / 100;
    const int addr = (w < 0 ? -w : w) % 100;
    p = p == 99 ? 0 : p + 1;
    ++executed;
    const int32_t m = memory[addr];
    switch (opcode) {
      case 1:  // STOP
        state.A = a;
        state.P = static_cast<int16_t>(p);
        return ReferenceRun{executed, outputSum};
      case 2:  // HENT
        a = m;
        break;
      case 3:  // GEM
        memory[addr] = static_cast<int16_t>(a);
        break;
      case 4:  // ADD
        a = (a + m) % 10000;
        break;
      case 5:  // SUB
        a = (a - m) % 10000;
        break;
      case 6:  // MULT
        a = (a * m) % 10000;
        break;
      case 7:  // DIV
        if (m == 0) {
          state.A = a;
          state.P = static_cast<int16_t>(p);
          return ReferenceRun{executed, outputSum};
        }
        a = (a / m) % 10000;
        break;
      case 8:  // IND
        memory[addr] = 0;
        break;
      case 9:  // UD
        outputSum += m;
        break;
      case 10:  // HOP
        p = addr;
        break;
      case 11:  // HNUL
        if (a == 0) p = addr;
        break;
      case 12:  // HNEG
        if (a < 0) p = addr;
        break;
      default:
        break;  // TOM and the rest
    }
  }
}

}  // namespace kviro::bench
