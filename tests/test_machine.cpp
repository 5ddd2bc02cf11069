// The decimal machine without a screen: decoding, the accumulator rule and single steps.
#include <gtest/gtest.h>

#include <vector>

#include "core/machine_state.h"

namespace kviro {
namespace {

// Checks the arithmetic and control flow of the decimal machine by setting up a MachineState,
// running it and comparing A, P, the cells and the reported outcome. DecodeInstruction and
// ReduceAccumulator are tested alone first, then ExecuteStep with a Recorder that logs its hook
// calls in order, and last ExecuteSteps, which repeats steps up to a budget. Tests that need no
// callbacks pass an empty MachineHooks.
TEST(DecodeInstruction, OpcodeTruncatesTowardZeroAddressIsLastTwoDigits) {
  struct Case {
    int16_t word;
    int opcode, address;
  };
  // The sign stays with the opcode and never reaches the address: -1234 gives -12 and 34. With -50
  // the division truncates to 0, not -1, so the word decodes like 50.
  const Case cases[] = {
      {850, 8, 50},   {0, 0, 0},        {-1234, -12, 34}, {-50, 0, 50}, {1305, 13, 5},
      {9999, 99, 99}, {-9999, -99, 99}, {199, 1, 99},     {7, 0, 7},
  };
  for (const Case& c : cases) {
    const DecodedInstruction d = DecodeInstruction(c.word);
    EXPECT_EQ(d.opcode, c.opcode) << c.word;
    EXPECT_EQ(d.address, c.address) << c.word;
  }
}

TEST(ReduceAccumulator, KeepsSignAndLastFourDigits) {
  // The result keeps the sign of the input, and multiples of 10000 become 0 from either side. The
  // largest input is 9999 * 9999 = 99980001, the biggest product of two values in range; it
  // reduces to 1.
  const std::pair<int32_t, int32_t> cases[] = {
      {12345, 2345}, {-12345, -2345}, {10000, 0},    {-20000, 0},     {0, 0},
      {9999, 9999},  {-9999, -9999},  {99980001, 1}, {-99980001, -1}, {5, 5},
  };
  for (auto [in, out] : cases) EXPECT_EQ(ReduceAccumulator(in), out) << in;
}

// Records what a step tells the outside.
struct Recorder {
  std::vector<std::string> events;
  // Makes readInput report an abort and leave the cell as it found it.
  bool abortInput = false;
  int16_t inputValue = 0;

  MachineHooks Hooks() {
    MachineHooks h;
    // The callbacks capture nothing and reach the recorder through this pointer, so the Recorder
    // must outlive the hooks it hands out.
    h.context = this;
    h.programCounterChanged = [](void* c, MachineState&) {
      static_cast<Recorder*>(c)->events.push_back("P");
    };
    h.accumulatorChanged = [](void* c, MachineState&) {
      static_cast<Recorder*>(c)->events.push_back("A");
    };
    h.cellChanged = [](void* c, MachineState&, int cell) {
      static_cast<Recorder*>(c)->events.push_back("cell " + std::to_string(cell));
    };
    h.readInput = [](void* c, MachineState& state, int cell) {
      auto* r = static_cast<Recorder*>(c);
      // The cell is logged before the answer is stored, which shows what the step had put there
      // before asking.
      r->events.push_back("in " + std::to_string(cell) + " was " +
                          std::to_string(state.memory[cell]));
      if (!r->abortInput) state.memory[cell] = r->inputValue;
      return !r->abortInput;
    };
    h.writeOutput = [](void* c, MachineState&, int16_t v) {
      static_cast<Recorder*>(c)->events.push_back("out " + std::to_string(v));
    };
    h.divisionByZero = [](void* c, MachineState&) {
      static_cast<Recorder*>(c)->events.push_back("div0");
    };
    return h;
  }
};

struct StepCase {
  const char* name;
  int32_t a;
  int16_t p;
  int16_t word;     // the instruction at P
  int16_t operand;  // memory[address of word]
  StepOutcome outcome;
  int32_t aAfter;
  int16_t pAfter;
  std::vector<std::string> events;
};

// P is advanced and reported before the instruction acts. A jump taken therefore logs "P" twice,
// and STOP, a failed division and a jump not taken all leave P one further on. Words with a
// negative or unknown opcode do nothing beyond that.
TEST(ExecuteStep, EachInstructionAndItsHooks) {
  using SO = StepOutcome;
  const StepCase cases[] = {
      {"TOM", 5, 3, 50, 9, SO::Continue, 5, 4, {"P"}},
      {"STOP leaves P after it", 5, 3, 100, 0, SO::Stopped, 5, 4, {"P"}},
      {"HENT", 0, 3, 250, -42, SO::Continue, -42, 4, {"P", "A"}},
      {"ADD wraps 9999+1 to 0", 9999, 3, 450, 1, SO::Continue, 0, 4, {"P", "A"}},
      {"SUB -9999-1 gives 0", -9999, 3, 550, 1, SO::Continue, 0, 4, {"P", "A"}},
      {"MULT 9999*9999 gives 1", 9999, 3, 650, 9999, SO::Continue, 1, 4, {"P", "A"}},
      {"DIV -7/2 gives -3", -7, 3, 750, 2, SO::Continue, -3, 4, {"P", "A"}},
      {"DIV 7/-2 gives -3", 7, 3, 750, -2, SO::Continue, -3, 4, {"P", "A"}},
      {"DIV by zero keeps A", 17, 3, 750, 0, SO::DivisionByZero, 17, 4, {"P", "div0"}},
      {"UD", 0, 3, 950, -45, SO::Continue, 0, 4, {"P", "out -45"}},
      {"HOP", 0, 3, 1050, 0, SO::Continue, 0, 50, {"P", "P"}},
      {"HNUL taken", 0, 3, 1150, 0, SO::Continue, 0, 50, {"P", "P"}},
      {"HNUL not taken", 1, 3, 1150, 0, SO::Continue, 1, 4, {"P"}},
      {"HNEG taken", -1, 3, 1250, 0, SO::Continue, -1, 50, {"P", "P"}},
      {"HNEG not taken", 0, 3, 1250, 0, SO::Continue, 0, 4, {"P"}},
      {"negative word is TOM", 8, 3, -1234, 0, SO::Continue, 8, 4, {"P"}},
      {"opcode 13 is TOM", 8, 3, 1305, 0, SO::Continue, 8, 4, {"P"}},
      {"P 99 wraps to 0", 8, 99, 50, 0, SO::Continue, 8, 0, {"P"}},
  };
  for (const StepCase& c : cases) {
    MachineState s;
    s.A = c.a;
    s.P = c.p;
    s.memory[c.p] = c.word;
    const int address = DecodeInstruction(c.word).address;
    // When the address is P itself, writing the operand would overwrite the instruction about to
    // run.
    if (address != c.p) s.memory[address] = c.operand;
    Recorder r;
    EXPECT_EQ(ExecuteStep(s, r.Hooks()), c.outcome) << c.name;
    EXPECT_EQ(s.A, c.aAfter) << c.name;
    EXPECT_EQ(s.P, c.pAfter) << c.name;
    EXPECT_EQ(r.events, c.events) << c.name;
  }
}

TEST(ExecuteStep, GemThenHentReturnsTheSameA) {
  MachineState s;
  s.A = -1234;
  s.memory[0] = 360;  // GEM 60
  s.memory[1] = 260;  // HENT 60
  Recorder r;
  ExecuteStep(s, r.Hooks());
  // Cleared between the two steps so that the final A can only come from cell 60.
  s.A = 0;
  ExecuteStep(s, r.Hooks());
  EXPECT_EQ(s.memory[60], -1234);
  EXPECT_EQ(s.A, -1234);
  EXPECT_EQ(r.events, (std::vector<std::string>{"P", "cell 60", "P", "A"}));
}

TEST(ExecuteStep, IndClearsTheCellFirstAndKeepsZeroOnAbort) {
  for (bool abort : {false, true}) {
    MachineState s;
    s.memory[0] = 850;
    // A value other than 0 makes the clearing visible: the hook must already see 0. After an abort
    // the old 77 is not put back, and the cell change is still reported.
    s.memory[50] = 77;
    Recorder r;
    r.abortInput = abort;
    r.inputValue = 7;
    EXPECT_EQ(ExecuteStep(s, r.Hooks()), abort ? StepOutcome::Aborted : StepOutcome::Continue);
    EXPECT_EQ(s.memory[50], abort ? 0 : 7);
    EXPECT_EQ(r.events, (std::vector<std::string>{"P", "in 50 was 0", "cell 50"}));
  }
}

TEST(ExecuteStep, JumpToItselfRepeatsForever) {
  MachineState s;
  // HOP 10 placed in cell 10: the step moves P to 11 and the jump sets it back to 10. Such a loop
  // is not treated as an end, so each of the thousand steps has to give Continue.
  s.memory[10] = 1010;
  s.P = 10;
  MachineHooks none;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(ExecuteStep(s, none), StepOutcome::Continue);
  EXPECT_EQ(s.P, 10);
}

TEST(ExecuteStep, AnyWordKeepsTheStateInRange) {
  // Every word at P with every operand sign: A and P stay in range, cells too.
  MachineHooks none;
  // Steps of 7 cover the range with under three thousand words. For -1234 the formulas below give
  // A -5658, P 66 and, at address 34, the operand 1234.
  for (int w = -9999; w <= 9999; w += 7) {
    MachineState s;
    s.A = (w * 37) % 10000;
    // Adding 10000 first keeps the remainder from being negative, so P is a valid index.
    s.P = static_cast<int16_t>((w + 10000) % 100);
    s.memory[s.P] = static_cast<int16_t>(w);
    const int addr = DecodeInstruction(static_cast<int16_t>(w)).address;
    // Over this range the expression equals -w, so it stays within four digits. If the address is
    // P, the instruction word serves as its own operand.
    if (addr != s.P) s.memory[addr] = static_cast<int16_t>(9999 - (w + 9999) % 19999);
    ExecuteStep(s, none);
    EXPECT_LE(std::abs(s.A), 9999) << w;
    EXPECT_GE(s.P, 0);
    EXPECT_LE(s.P, 99);
    for (int16_t cell : s.memory) EXPECT_LE(std::abs(cell), 9999);
  }
}

// Hooks as a compile-time parameter: counts the input requests and answers each with 5.
struct CountingHooks : NoHooks {
  int inputs = 0;
  // Stores the answer in the cell itself and returns true, meaning the input was given and not
  // aborted.
  bool ReadInput(MachineState& state, int cell) {
    ++inputs;
    state.memory[cell] = 5;
    return true;
  }
};

TEST(ExecuteSteps, EndsAtTheBudgetAtAnOutcomeAndAfterInput) {
  struct Case {
    const char* name;
    // Cells not listed stay 0, which runs as TOM and just moves P on. STOP in cell 3 is thus the
    // fourth step.
    std::vector<std::pair<int, int>> cells;  // cell, word
    uint32_t budget;
    StepOutcome outcome;
    uint32_t executed;
    int16_t p;
    int inputs;
  };
  // The step that ends a batch is counted too. Input ends it with Continue although budget is
  // left, so two steps run where 1000 were allowed. In the division case 790 divides by cell 90,
  // which is still 0.
  const Case cases[] = {
      {"a loop runs its whole budget", {{0, 1000}}, 1000, StepOutcome::Continue, 1000, 0, 0},
      {"a budget of one runs one step", {{0, 1000}}, 1, StepOutcome::Continue, 1, 0, 0},
      {"STOP ends the batch", {{3, 100}}, 1000, StepOutcome::Stopped, 4, 4, 0},
      {"DIV by zero ends the batch", {{2, 790}}, 1000, StepOutcome::DivisionByZero, 3, 3, 0},
      {"IND ends the batch after its step", {{1, 850}}, 1000, StepOutcome::Continue, 2, 2, 1},
  };
  for (const Case& c : cases) {
    MachineState s;
    for (const auto& [cell, word] : c.cells) s.memory[cell] = static_cast<int16_t>(word);
    CountingHooks hooks;
    const BatchResult batch = ExecuteSteps(s, hooks, c.budget);
    EXPECT_EQ(batch.outcome, c.outcome) << c.name;
    EXPECT_EQ(batch.executed, c.executed) << c.name;
    EXPECT_EQ(s.P, c.p) << c.name;
    EXPECT_EQ(hooks.inputs, c.inputs) << c.name;
    // Cell 50 is the target of the one case that asks for input; elsewhere it has no expected
    // value.
    if (c.inputs > 0) {
      EXPECT_EQ(s.memory[50], 5) << c.name;
    }
  }
}

}  // namespace
}  // namespace kviro
