// `kviro run`: a saved program executed without the screen, its IND reading from --input or
// standard input and its UD writing to standard output.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/program_load.h"
#include "cli/run_io.h"
#include "cli/subcommands.h"
#include "core/run_loop.h"
#include "core/value_formats.h"
#include "platform/file_system.h"

namespace kviro::cli {

namespace {

constexpr uint64_t kDefaultMaxSteps = 10'000'000;

// Exit statuses of `kviro run`.
constexpr int kExitStopped = 0;
constexpr int kExitFileProblem = 1;
constexpr int kExitDivisionByZero = 3;
constexpr int kExitInputRanOut = 4;
constexpr int kExitStepLimit = 5;

// What the command line of `kviro run` asks for.
struct RunArguments {
  std::string program;
  bool inputGiven = false;
  std::vector<int16_t> inputs;
  uint64_t maxSteps = kDefaultMaxSteps;
  std::string trace;
  std::string save;
};

struct ParsedRun {
  RunArguments arguments;
  int error = 0;  // the exit status of a command-line error, 0 when none
};

// Reads the command line of `kviro run`.
ParsedRun ParseRunArguments(int argc, char** args) {
  ParsedRun parsed;
  RunArguments& a = parsed.arguments;
  bool programGiven = false;
  for (int i = 1; i < argc;) {
    const std::string_view arg = args[i];
    if (const OptionValue o = TakeOption(argc, args, i, "--input");
        o.result != OptionResult::NotThisOption) {
      i = o.next;
      if (o.result == OptionResult::MissingValue)
        return {a, UsageError("run", "--input mangler sin LISTE")};
      const InputList list = ParseInputList(o.value);
      if (!list.ok) return {a, UsageError("run", "--input: " + list.problem)};
      a.inputGiven = true;
      a.inputs = list.values;
    } else if (const OptionValue o = TakeOption(argc, args, i, "--max-steps");
               o.result != OptionResult::NotThisOption) {
      i = o.next;
      if (o.result == OptionResult::MissingValue)
        return {a, UsageError("run", "--max-steps mangler sit antal")};
      const StepCount count = ParseStepCount(o.value);
      if (!count.ok) {
        return {a, UsageError("run", "--max-steps: \"" + std::string(o.value) +
                                         "\" er ikke et antal skridt (0 eller mere)")};
      }
      a.maxSteps = count.value;
    } else if (const OptionValue o = TakeOption(argc, args, i, "--trace");
               o.result != OptionResult::NotThisOption) {
      i = o.next;
      if (o.result == OptionResult::MissingValue)
        return {a, UsageError("run", "--trace mangler sin FIL")};
      a.trace = o.value;
    } else if (const OptionValue o = TakeOption(argc, args, i, "--save");
               o.result != OptionResult::NotThisOption) {
      i = o.next;
      if (o.result == OptionResult::MissingValue)
        return {a, UsageError("run", "--save mangler sin FIL")};
      a.save = o.value;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return {a, UsageError("run", "ukendt tilvalg: " + std::string(arg))};
    } else {
      if (programGiven) return {a, UsageError("run", "kun ét PROGRAM: " + std::string(arg))};
      a.program = arg;
      programGiven = true;
      ++i;
    }
  }
  if (!programGiven) {
    parsed.error = UsageError("run", "PROGRAM mangler");
  } else if (a.program == "-" && !a.inputGiven) {
    // Standard input cannot hold both the program and the lines IND reads.
    parsed.error =
        UsageError("run", "PROGRAM - læser standardinddata; giv da IND's tal med --input");
  } else if (a.save == "-") {
    parsed.error = UsageError("run", "--save - er ikke muligt: standarduddata får UD's tal");
  }
  return parsed;
}

// The exit status and the message on standard error for how a run ended.
int ReportRunEnd(const RunResult& result, const CommandLineIo& io, uint64_t maxSteps) {
  switch (result.end) {
    case RunEnd::Stopped:
      return kExitStopped;
    case RunEnd::DivisionByZero:
      return kExitDivisionByZero;
    case RunEnd::InputRanOut: {
      const InputOutcome& input = io.LastInput();
      if (input.result == InputResult::NotANumber) {
        Complain("run", "input \"" + input.text + "\" er ikke et helt tal -9999..9999");
        return kExitUsage;
      }
      Complain("run", "ikke mere input ved IND i celle " + std::to_string(input.cell));
      return kExitInputRanOut;
    }
    case RunEnd::StepLimit:
      Complain("run", "stoppet efter " + std::to_string(maxSteps) + " skridt (--max-steps)");
      return kExitStepLimit;
  }
  return kExitStopped;
}

}  // namespace

int RunCommand(int argc, char** args) {
  const ParsedRun parsed = ParseRunArguments(argc, args);
  if (parsed.error != 0) return parsed.error;
  const RunArguments& a = parsed.arguments;

  LoadedProgram program = LoadProgramArgument(a.program);
  if (!program.ok) {
    Complain("run", a.program + ": " + program.problem);
    return kExitFileProblem;
  }
  // The trace replaces the file it names: never the program being run or the state saved.
  if (!a.trace.empty() && a.trace != "-") {
    const FileIdentity trace = SystemFileIdentity(a.trace);
    if (SameFile(trace, SystemFileIdentity(program.systemPath))) {
      return UsageError("run", "--trace må ikke være PROGRAM: " + a.trace);
    }
    if (!a.save.empty() && (a.trace == a.save || SameFile(trace, SystemFileIdentity(a.save)))) {
      return UsageError("run", "--trace og --save må ikke være samme fil: " + a.trace);
    }
  }
  CommandLineIo io(stdout);
  if (a.inputGiven) {
    io.UseInputList(a.inputs);
  } else {
    io.UseInputStream(stdin);
  }

  RunResult result;
  bool failed = false;  // the trace or standard output could not be written
  if (a.trace.empty()) {
    result = RunMachine(program.state, io, a.maxSteps);
  } else {
    TraceFile trace = OpenTrace(a.trace);
    if (!trace.ok) {
      Complain("run", a.trace + ": sporfilen kan ikke oprettes");
      return kExitFileProblem;
    }
    result = RunTraced(program.state, io, a.maxSteps, trace);
    const bool safe = trace.safe;
    if (!CloseTrace(trace)) {
      Complain("run",
               a.trace + ": fejl under skrivning af sporfilen" +
                   (safe ? " (intet skrevet; en tidligere fil af det navn er uændret)" : ""));
      failed = true;
    }
  }
  if (!io.Finish()) {
    Complain("run", "fejl ved skrivning på standarduddata");
    failed = true;
  }
  int status = ReportRunEnd(result, io, a.maxSteps);
  if (failed) status = kExitFileProblem;
  // The final state is saved however the run ended.
  if (!a.save.empty()) {
    const ArgumentSave saved = SaveProgramArgument(a.save, program.state);
    if (saved.result != SaveResult::Ok) {
      Complain("run", SaveProblem(a.save, saved));
      status = kExitFileProblem;
    }
  }
  return status;
}

}  // namespace kviro::cli
