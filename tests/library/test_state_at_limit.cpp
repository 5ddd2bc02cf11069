// The state a case leaves at its step limit against a plain run of every step, over many small
// random programs: the loop check may end a run early, but never change what it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cli_helpers.h"
#include "core/case_file.h"
#include "core/run_loop.h"

namespace kviro::test {
namespace {

// A small random program: instructions on the few cells it uses (and the last ones, so that
// P runs past 99), small values, a random A and P.
MachineState RandomProgram(std::mt19937& random) {
  MachineState s;
  std::uniform_int_distribution<int> opcode(0, kOpcodeCount - 1), address(0, 11), value(-3, 3),
      high(94, 99), coin(0, 3);
  auto word = [&] {
    if (coin(random) == 0) return static_cast<int16_t>(value(random));
    const int at = coin(random) == 0 ? high(random) : address(random);
    return static_cast<int16_t>(opcode(random) * 100 + at);
  };
  for (int cell = 0; cell < 12; ++cell) s.memory[cell] = word();
  for (int cell = 94; cell < kMemoryCells; ++cell) s.memory[cell] = word();
  s.A = value(random);
  s.P = static_cast<int16_t>(coin(random) == 0 ? high(random) : address(random));
  return s;
}

TEST(StateAtTheLimit, EveryRandomProgramLeavesWhatARunOfEveryStepLeaves) {
  std::mt19937 random(22);
  std::uniform_int_distribution<int> inputCount(0, 3), value(-9, 9), coin(0, 4);
  std::uniform_int_distribution<uint64_t> limit(1, 400), longLimit(400, 200000);
  for (int n = 0; n < 8000; ++n) {
    const MachineState program = RandomProgram(random);
    TestCase c;
    for (int k = inputCount(random); k > 0; --k)
      c.inputs.push_back(static_cast<int16_t>(value(random)));
    c.maxSteps = coin(random) == 0 ? longLimit(random) : limit(random);
    if (coin(random) == 0) c.maxSteps = 1;
    c.checkA = true;
    for (int cell = 0; cell < kMemoryCells; ++cell) c.endCells.push_back({cell, 0});
    const CaseResult judged = JudgeCase(program, c);
    MachineState run = program;
    ListIo io{c.inputs};
    const RunResult plain = RunMachine(run, io, c.maxSteps);
    std::vector<int16_t> cells(run.memory, run.memory + kMemoryCells);
    ASSERT_EQ(judged.endA, run.A) << "program " << n << ", limit " << c.maxSteps;
    ASSERT_EQ(judged.endCells, cells) << "program " << n << ", limit " << c.maxSteps;
    const bool limited = plain.end == RunEnd::StepLimit;
    ASSERT_EQ(limited,
              judged.verdict == Verdict::StepLimit || judged.verdict == Verdict::RightOutputNoStop)
        << "program " << n << ", limit " << c.maxSteps;
    // What run --save writes: the whole state, P too.
    MachineState watched = program;
    ListIo watchedIo{c.inputs};
    RunWatchingForLoops(watched, watchedIo, c.maxSteps, kLoopSearchSteps);
    ASSERT_TRUE(watched.A == run.A && watched.P == run.P &&
                std::equal(watched.memory, watched.memory + kMemoryCells, run.memory))
        << "program " << n << ", limit " << c.maxSteps;
    if (!limited) {
      ASSERT_EQ(judged.steps, plain.steps) << "program " << n;
    }
  }
}

}  // namespace
}  // namespace kviro::test
