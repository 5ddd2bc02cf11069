// The line that says what a step did, from the machine before and after a real step.
#include <gtest/gtest.h>

#include <string>

#include "core/machine_state.h"
#include "core/step_text.h"

namespace kviro {
namespace {

// IND stores a given number, or ends the program (the user's ESC).
struct InputHooks : NoHooks {
  int16_t value = 0;
  bool aborts = false;
  // On an abort the cell keeps its old value, so the states before and after show no number read.
  bool ReadInput(MachineState& state, int cell) {
    if (aborts) return false;
    state.memory[cell] = value;
    return true;
  }
};

// The expected line comes last, so a case has to spell out input and abort even though they have
// defaults.
struct StepCase {
  const char* name;
  int a;
  int p;
  // The hundreds give the instruction and the last two digits its address: 451 is ADD of cell 51.
  int word;  // the instruction at P
  int cell;  // a cell and what it holds
  int value;
  int input = 0;       // what IND reads
  bool abort = false;  // IND is answered with ESC
  const char* line;
};

TEST(StepText, EveryInstructionSaysWhatItDidWithItsValues) {
  // When a result has more than four digits, the line shows the full value and what is kept of it:
  // 500 * 30 = 15000 leaves 5000, and -9999 - 2 = -10001 leaves -1. Division drops the fraction
  // towards zero, so -17 / 5 is -3. A jump not taken shows the next P, which after 99 is 00. The
  // IND that reads the 5 its cell already held must still name the number, so a comparison of the
  // cell before and after is not enough.
  const StepCase cases[] = {
      {"TOM", 3, 4, 7, 7, 0, 0, false, "TOM 07: tom ordre, intet sker"},
      {"STOP", 3, 4, 100, 0, 0, 0, false, "STOP 00: programmet stopper"},
      {"HENT", 3, 4, 250, 50, 17, 0, false, "HENT 50: A = celle 50 = 17"},
      {"HENT of a low cell", 3, 4, 205, 5, -9, 0, false, "HENT 05: A = celle 05 = -9"},
      {"GEM", 42, 4, 350, 50, 17, 0, false, "GEM 50: celle 50 = A = 42"},
      {"ADD", 17, 4, 451, 51, 3, 0, false, "ADD 51: A = A + celle 51 = 17 + 3 = 20"},
      {"ADD beyond four digits", 9999, 4, 451, 51, 1, 0, false,
       "ADD 51: A = A + celle 51 = 9999 + 1 = 10000, de sidste fire cifre: 0"},
      {"SUB of a negative", 17, 4, 551, 51, -3, 0, false,
       "SUB 51: A = A - celle 51 = 17 - (-3) = 20"},
      {"SUB below four digits", -9999, 4, 551, 51, 2, 0, false,
       "SUB 51: A = A - celle 51 = (-9999) - 2 = -10001, de sidste fire cifre: -1"},
      {"MULT", 17, 4, 651, 51, 3, 0, false, "MULT 51: A = A * celle 51 = 17 * 3 = 51"},
      {"MULT beyond four digits", 500, 4, 651, 51, 30, 0, false,
       "MULT 51: A = A * celle 51 = 500 * 30 = 15000, de sidste fire cifre: 5000"},
      {"DIV", 17, 4, 751, 51, 5, 0, false, "DIV 51: A = A / celle 51 = 17 / 5 = 3"},
      {"DIV of a negative", -17, 4, 751, 51, 5, 0, false,
       "DIV 51: A = A / celle 51 = (-17) / 5 = -3"},
      {"DIV by 0", 17, 4, 751, 51, 0, 0, false,
       "DIV 51: celle 51 = 0: division med 0, programmet stopper"},
      {"IND", 3, 4, 820, 20, 9, 5, false, "IND 20: celle 20 = 5 (læst)"},
      {"IND of what the cell held", 3, 4, 820, 20, 5, 5, false, "IND 20: celle 20 = 5 (læst)"},
      {"IND answered with ESC", 3, 4, 820, 20, 9, 0, true,
       "IND 20: intet tal læst, programmet stopper"},
      {"UD", 3, 4, 930, 30, 17, 0, false, "UD 30: celle 30 = 17 (skrevet)"},
      {"HOP", 3, 4, 1012, 12, 0, 0, false, "HOP 12: P = 12"},
      {"HNUL taken", 0, 4, 1112, 12, 0, 0, false, "HNUL 12: A er 0, P = 12"},
      {"HNUL not taken", 5, 4, 1112, 12, 0, 0, false, "HNUL 12: A er 5, ikke 0, P = 05"},
      {"HNEG taken", -3, 4, 1212, 12, 0, 0, false, "HNEG 12: A er -3, negativ, P = 12"},
      {"HNEG not taken", 3, 4, 1212, 12, 0, 0, false, "HNEG 12: A er 3, ikke negativ, P = 05"},
      {"HNEG not taken at 0", 0, 99, 1212, 12, 0, 0, false,
       "HNEG 12: A er 0, ikke negativ, P = 00"},
      {"a word of no instruction", 3, 4, 1700, 0, 0, 0, false,
       "celle 04 = 1700 er ingen ordre: intet sker"},
      {"a negative word", 3, 4, -250, 0, 0, 0, false, "celle 04 = -250 er ingen ordre: intet sker"},
  };
  for (const StepCase& c : cases) {
    MachineState before;
    before.A = c.a;
    before.P = static_cast<int16_t>(c.p);
    before.memory[c.cell] = static_cast<int16_t>(c.value);
    // The instruction is stored after the value, so it would win if a case used the same cell for
    // both.
    before.memory[c.p] = static_cast<int16_t>(c.word);
    // The step runs on a copy because the line needs both sides: ADD overwrites A, yet the text
    // shows the old A as well as the sum.
    MachineState after = before;
    InputHooks hooks;
    hooks.value = static_cast<int16_t>(c.input);
    hooks.aborts = c.abort;
    // The outcome is passed on with the two states, since the cell alone cannot tell an IND ended
    // by ESC from one that read the value already there.
    const StepOutcome outcome = ExecuteStep(after, hooks);
    EXPECT_EQ(DescribeStep(before, after, outcome), c.line) << c.name;
  }
}

}  // namespace
}  // namespace kviro
