// The trace of a run the workbench recorded, against the trace `kviro run` writes for the same
// program and input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/recorded_trace.h"
#include "cli_helpers.h"
#include "core/assembler.h"
#include "core/recorded_run.h"
#include "core/run_loop.h"

namespace kviro::test {
namespace {

// A run of a program as the workbench records it: `steps` instructions (or until it ends by
// itself), `end` as it ended, the numbers IND read.
RecordedRun Recorded(const MachineState& start, const std::vector<int16_t>& inputs, uint64_t steps,
                     RecordedEnd end) {
  RecordedRun run;
  run.start = start;
  run.recorded = true;
  run.end = end;
  // The run changes this copy, so run.start keeps the state from before the first step.
  MachineState state = start;
  ListIo io{inputs};
  // This is the number of steps really made, which stays below the limit when the program ends
  // first.
  run.steps = RunMachine(state, io, steps).steps;
  // io.next counts the numbers IND took, so numbers offered but not reached are left out, and
  // run.inputs and run.reads agree.
  run.inputs.assign(inputs.begin(), inputs.begin() + static_cast<long>(io.next));
  run.reads = io.next;
  return run;
}

// The text without its last line.
std::string AllButLastLine(const std::string& text) {
  // The search starts before the final line end, which it would otherwise find first. For
  // "a\nb\n", 4 characters, it starts at 2, finds 1 and keeps "a\n".
  const size_t end = text.rfind('\n', text.size() - 2);
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// The last line of a text, without its line end.
std::string LastLine(const std::string& text) {
  // For a single line rfind gives npos: npos + 1 wraps to 0 and the length wraps to size - 1, so
  // the whole line comes back without its line end.
  const size_t end = text.rfind('\n', text.size() - 2);
  return text.substr(end + 1, text.size() - end - 2);
}

class RecordedTrace : public CliTest {};

TEST_F(RecordedTrace, ARunThatEndedByItselfIsTracedAsKviroRunTracesIt) {
  struct Case {
    const char* name;
    const char* source;
    std::vector<int16_t> inputs;
    RecordedEnd end;
    bool labels;  // the program came from its source
  };
  // In the second case P starts at 98: HENT loads 17 from cell 99, then cell 99 itself is executed
  // as the word 17, and P goes on from 99 to 0, where STOP ends the run.
  const Case cases[] = {
      {"a source with its labels",
       "start: IND a\n IND b\n HENT a\n ADD b\n GEM s\n UD s\n STOP\n"
       "a: 0\nb: 0\ns: 0\n",
       {9999, 1},
       RecordedEnd::Stopped,
       true},
      {"data executed and P past 99",
       "P=98\n STOP\n@ 98\n HENT x\nx: 17\n",
       {},
       RecordedEnd::Stopped,
       true},
      {"a program file, division by 0",
       " HENT x\n DIV z\n STOP\nx: 5\nz: 0\n",
       {},
       RecordedEnd::DivisionByZero,
       false},
  };
  for (const Case& c : cases) {
    const Assembly assembly = Assemble(c.source);
    ASSERT_TRUE(assembly.errors.empty()) << c.name;
    std::string inputs;
    for (int16_t v : c.inputs) inputs += (inputs.empty() ? "" : ",") + std::to_string(v);
    std::string ran;
    if (c.labels) {
      Write("p.kvs", c.source);
      ran = "p.kvs";
    } else {
      Program("P.KVR", c.source);
      ran = "P.KVR";
    }
    Kviro("run " + ran + (inputs.empty() ? "" : " --input " + inputs) + " --trace T.TXT");
    // The limit is kMostSteps so that the program reaches its own end; the end is not taken from
    // the run but given by the case.
    const RecordedRun run = Recorded(assembly.state, c.inputs, kMostSteps, c.end);
    const cli::TraceLabels labels = c.labels ? cli::LabelsOf(assembly) : cli::TraceLabels{};
    EXPECT_EQ(cli::RecordedRunTrace(run, labels), ReadAll(dir_ / "T.TXT")) << c.name;
  }
}

TEST_F(RecordedTrace, ARunStoppedOnTheWayIsTracedAsFarAsItWent) {
  struct Case {
    const char* name;
    std::vector<int16_t> inputs;
    uint64_t steps;
    RecordedEnd end;
    uint64_t traced;  // the steps the trace shows, as --max-steps gives them
    const char* note;
  };
  // IND 10, UD 10, HOP 0
  const std::string source = " IND 10\n UD 10\n HOP 0\n";
  Program("P.KVR", source);
  // One round is three steps and reads one number. With {4, 5} step 7 is therefore an IND with
  // nothing left to read, and 150000 steps use exactly 50000 numbers.
  const Case cases[] = {
      {"ESC between steps", {4, 5}, 5, RecordedEnd::ByUser, 5, "stoppet med ESC efter 5 skridt"},
      {"ESC before the first step",
       {},
       0,
       RecordedEnd::ByUser,
       0,
       "stoppet med ESC efter 0 skridt"},
      {"still running", {4}, 2, RecordedEnd::Running, 2, "programmet kører stadig efter 2 skridt"},
      {"ESC at IND", {4, 5}, 7, RecordedEnd::InputAborted, 7, "IND afbrudt med ESC efter 7 skridt"},
      {"longer than a trace shows", std::vector<int16_t>(50'000, 3), 150'000, RecordedEnd::ByUser,
       kMostRecordedSteps, "sporet viser de første 100000 af 150000 skridt"},
  };
  for (const Case& c : cases) {
    const RecordedRun run = Recorded(Assemble(source).state, c.inputs, c.steps, c.end);
    ASSERT_EQ(run.steps, c.steps) << c.name;
    std::string inputs;
    for (int16_t v : c.inputs) inputs += (inputs.empty() ? "" : ",") + std::to_string(v);
    // The numbers reach the command through a file that the shell expands, as the longest case has
    // 50000 of them.
    Write("INPUT.TXT", inputs);
    Kviro("run P.KVR --input \"$(cat INPUT.TXT)\" --max-steps " + std::to_string(c.traced) +
          " --trace T.TXT");
    const std::string trace = cli::RecordedRunTrace(run, {});
    // The last lines are left out here because the two runs end differently: the command stops at
    // its step limit, while the recorded one ends as the case says. That note is compared by
    // itself below.
    EXPECT_EQ(AllButLastLine(trace), AllButLastLine(ReadAll(dir_ / "T.TXT"))) << c.name;
    EXPECT_EQ(LastLine(trace), "     *  " + std::string(c.note)) << c.name;
  }
}

TEST_F(RecordedTrace, NoRunNoTrace) {
  EXPECT_EQ(cli::RecordedRunTrace(RecordedRun{}, {}), "");
}

}  // namespace
}  // namespace kviro::test
