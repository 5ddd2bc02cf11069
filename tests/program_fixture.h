// A program put into the machine from a key script, and the status lines of Steprun, for the
// tests that run programs through the whole workbench.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/machine_state.h"
#include "harness.h"
#include "workbench/screen/panels.h"

namespace kviro::test {

inline const char* const kStepStart =
    "MELLEMRUM: start maskinkodeprogram                      ESC: retur til hovedmenu";
inline const char* const kStepNext =
    "MELLEMRUM: udfør næste ordre                         ESC: stop maskinkodeprogram";

struct Program {
  std::vector<std::pair<int, int>> cells;  // cell, word
  int a = 0;
  int p = 0;
};

// A script that, at the main menu, puts a program into the machine and shows it in the panels.
inline KeyScript WithProgram(const Program& program) {
  KeyScript script;
  script.Then([program] {
    for (const auto& [cell, word] : program.cells)
      Machine.memory[cell] = static_cast<int16_t>(word);
    Machine.A = program.a;
    Machine.P = static_cast<int16_t>(program.p);
    for (int i = 0; i < kMemoryCells; ++i) RedrawItem(i);
    RedrawItem(ItemA);
    RedrawItem(ItemP);
  });
  return script;
}

}  // namespace kviro::test
