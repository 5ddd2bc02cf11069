// `kviro run`: a saved program or an assembler source executed without the screen, its IND
// reading from --input or standard input and its UD writing to standard output.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/program_load.h"
#include "cli/run_io.h"
#include "cli/run_trace.h"
#include "cli/subcommands.h"
#include "core/assembler.h"
#include "core/case_file.h"
#include "core/run_loop.h"
#include "core/texts.h"
#include "core/value_formats.h"
#include "platform/file_system.h"

namespace kviro::cli {

namespace {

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

// Reads the command line of `kviro run`; after "--" every argument is the program.
ParsedRun ParseRunArguments(int argc, char** args) {
  ParsedRun parsed;
  RunArguments& a = parsed.arguments;
  bool programGiven = false;
  bool optionsEnded = false;
  GivenOptions given;
  for (int i = 1; i < argc;) {
    const std::string_view arg = args[i];
    if (!optionsEnded && arg.starts_with("--") && arg != "--" &&
        !NoteOption(given, arg.substr(0, arg.find('=')))) {
      return {a, UsageError("run",
                            Fill(Tr("%1 kan kun gives én gang"), {arg.substr(0, arg.find('='))}))};
    }
    if (optionsEnded) {
      // No option is read here.
    } else if (arg == "--") {
      optionsEnded = true;
      ++i;
      continue;
    } else if (const OptionValue o = TakeOption(argc, args, i, "--input");
               o.result != OptionResult::NotThisOption) {
      i = o.next;
      if (o.result == OptionResult::MissingValue)
        return {a, UsageError("run", Tr("--input mangler sin LISTE"))};
      const InputList list = ParseInputList(o.value);
      if (!list.ok) return {a, UsageError("run", "--input: " + list.problem)};
      a.inputGiven = true;
      a.inputs = list.values;
      continue;
    } else if (const OptionValue o = TakeOption(argc, args, i, "--max-steps");
               o.result != OptionResult::NotThisOption) {
      i = o.next;
      if (o.result == OptionResult::MissingValue)
        return {a, UsageError("run", Tr("--max-steps mangler sit antal"))};
      const StepCount count = ParseStepCount(o.value);
      const bool digits =
          !o.value.empty() && o.value.find_first_not_of("0123456789") == std::string_view::npos;
      if (digits && (!count.ok || count.value > kMostSteps)) {
        return {a, UsageError("run", "--max-steps: \"" + std::string(o.value) + "\" " +
                                         StepLimitTooLarge())};
      }
      if (!count.ok) {
        return {a, UsageError("run",
                              Fill(Tr("--max-steps: \"%1\" er ikke et antal skridt (0 eller mere)"),
                                   {o.value}))};
      }
      a.maxSteps = count.value;
      continue;
    } else if (const OptionValue o = TakeOption(argc, args, i, "--trace");
               o.result != OptionResult::NotThisOption) {
      i = o.next;
      if (o.result == OptionResult::MissingValue)
        return {a, UsageError("run", Tr("--trace mangler sin FIL"))};
      if (o.value.empty()) return {a, UsageError("run", Tr("--trace mangler sin FIL"))};
      a.trace = o.value;
      continue;
    } else if (const OptionValue o = TakeOption(argc, args, i, "--save");
               o.result != OptionResult::NotThisOption) {
      i = o.next;
      if (o.result == OptionResult::MissingValue)
        return {a, UsageError("run", Tr("--save mangler sin FIL"))};
      if (o.value.empty()) return {a, UsageError("run", Tr("--save mangler sin FIL"))};
      a.save = o.value;
      continue;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return {a, UsageError("run", Fill(Tr("ukendt tilvalg: %1"), {arg}))};
    }
    if (programGiven) return {a, UsageError("run", Fill(Tr("kun ét PROGRAM: %1"), {arg}))};
    a.program = arg;
    programGiven = true;
    ++i;
  }
  if (!programGiven) {
    parsed.error = UsageError("run", Tr("PROGRAM mangler"));
  } else if (a.save == "-") {
    parsed.error = UsageError("run", Tr("--save - er ikke muligt: standarduddata får UD's tal"));
  }
  return parsed;
}

// The program to run: its state, where it came from, and what the trace shows of a source.
struct RunProgram {
  MachineState state;
  std::string systemPath;  // the file read; empty for standard input
  bool source = false;
  TraceLabels labels;
  int error = 0;  // the exit status when it could not be had, 0 when it is here
};

// Reads the program file, or assembles the source, that the argument names.
RunProgram ReadRunProgram(const std::string& argument) {
  RunProgram program;
  if (argument != "-" && IsSourceArgument(argument)) {
    program.source = true;
    const SourceRead read = AssembleSourceArgument(argument);
    if (!read.problem.empty()) {
      Complain("run", read.problem);
      program.error = kExitFileProblem;
      return program;
    }
    if (!read.assembly.errors.empty()) {
      for (const SourceError& e : read.assembly.errors) {
        std::fprintf(stderr, "%s\n", Shown(VisibleText(ErrorLine(argument, e))).c_str());
      }
      Complain("run", Fill(TrN("%1 fejl i %2; intet kørt", read.assembly.errors.size()),
                           {std::to_string(read.assembly.errors.size()), argument}));
      program.error = kExitFileProblem;
      return program;
    }
    program.state = read.assembly.state;
    program.systemPath = read.systemPath;
    program.labels = LabelsOf(read.assembly);
    return program;
  }
  const LoadedProgram loaded = LoadProgramArgument(argument);
  if (!loaded.ok) {
    Complain("run", argument + ": " + loaded.problem);
    program.error = kExitFileProblem;
    return program;
  }
  program.state = loaded.state;
  program.systemPath = loaded.systemPath;
  return program;
}

// Refuses outputs that would replace the program, the source, each other or the file standard
// input reads; returns the exit status of the refusal, 0 when none.
int RefuseClashingOutputs(const RunArguments& a, const RunProgram& program) {
  const bool traceFile = !a.trace.empty() && a.trace != "-";
  if (traceFile && !program.systemPath.empty() && SameOutput(a.trace, program.systemPath)) {
    return UsageError("run", Fill(Tr("--trace må ikke være PROGRAM: %1"), {a.trace}));
  }
  if (traceFile && !a.save.empty() && SameOutput(a.trace, a.save)) {
    return UsageError("run", Fill(Tr("--trace og --save må ikke være samme fil: %1"), {a.trace}));
  }
  // The final state may replace the program file, never the source.
  if (program.source && !a.save.empty() && SameOutput(a.save, program.systemPath)) {
    return UsageError("run", Fill(Tr("--save må ikke være KILDE: %1"), {a.save}));
  }
  // A program file under a source's name would replace that source, and be read as one.
  if (!a.save.empty() && NamesSource(a.save)) {
    return UsageError("run", Fill(Tr("--save må ikke være en kilde (*.kvs): %1"), {a.save}));
  }
  // A file that standard input reads would be replaced under the reading.
  if (a.program == "-" || !a.inputGiven) {
    if (traceFile && IsStandardInputFile(a.trace)) {
      return UsageError("run",
                        Fill(Tr("--trace må ikke være filen på standardinddata: %1"), {a.trace}));
    }
    if (!a.save.empty() && IsStandardInputFile(a.save)) {
      return UsageError("run",
                        Fill(Tr("--save må ikke være filen på standardinddata: %1"), {a.save}));
    }
  }
  return 0;
}

}  // namespace

// The ending of a run, by the words `kviro test` uses for a loop and for input that ran out;
// `programOnInput`: standard input held the program, so IND had only --input.
RunEnding EndingOf(const WatchedRun& watched, const CommandLineIo& io, uint64_t maxSteps,
                   bool programOnInput) {
  const std::string steps = std::to_string(watched.run.steps);
  switch (watched.run.end) {
    case RunEnd::Stopped:
      return {kExitStopped, "", Fill(Tr("STOP efter %1 skridt"), {steps})};
    case RunEnd::DivisionByZero:
      return {kExitDivisionByZero, "", Fill(Tr("division med 0 efter %1 skridt"), {steps})};
    case RunEnd::InputRanOut: {
      const InputOutcome& input = io.LastInput();
      if (input.result == InputResult::NotANumber) {
        const std::string text =
            Fill(Tr("input \"%1\" er ikke et helt tal -9999..9999"), {input.text}) + input.hint;
        return {kExitUsage, text, text};
      }
      // In the words of `kviro test`: the IND's operand and the cell that holds it.
      const std::string text =
          Fill(TrN("input slap op ved IND %1 i celle %2 (efter %3 tal)", input.read),
               {std::to_string(input.cell), std::to_string(input.at), std::to_string(input.read)}) +
          (programOnInput
               ? Tr("; PROGRAM - kom fra standardinddata, så IND's tal gives med --input")
               : "");
      return {kExitInputRanOut, text, text};
    }
    case RunEnd::StepLimit: {
      const std::string text = Fill(TrN("stoppet efter %1 skridt (--max-steps); %2", maxSteps),
                                    {std::to_string(maxSteps), LoopWords(watched.loop)});
      return {kExitStepLimit, text, text};
    }
    case RunEnd::Forbidden:  // a run forbids no instruction
      break;
  }
  return {};
}

int RunCommand(int argc, char** args) {
  const ParsedRun parsed = ParseRunArguments(argc, args);
  if (parsed.error != 0) return parsed.error;
  const RunArguments& a = parsed.arguments;

  RunProgram program = ReadRunProgram(a.program);
  if (program.error != 0) return program.error;
  if (const int refused = RefuseClashingOutputs(a, program); refused != 0) return refused;
  CommandLineIo io(stdout);
  // Standard input that held the program has nothing left for IND: only --input, if given.
  const bool programOnInput = a.program == "-" && !a.inputGiven;
  if (a.inputGiven || programOnInput) {
    io.UseInputList(a.inputs);
  } else {
    io.UseInputStream(stdin);
  }

  WatchedRun watched;
  bool failed = false;  // the trace or standard output could not be written
  if (a.trace.empty()) {
    // A run found in a loop ends with the state the limit would have left.
    watched = RunWatchingForLoops(program.state, io, a.maxSteps, kLoopSearchSteps);
  } else {
    TraceFile trace = OpenTrace(a.trace);
    if (!trace.ok) {
      Complain("run", a.trace + ": " + Tr("sporfilen kan ikke oprettes"));
      return kExitFileProblem;
    }
    watched = RunTraced(program.state, io, a.maxSteps, kLoopSearchSteps, trace, program.labels);
    WriteTraceNote(trace, io, EndingOf(watched, io, a.maxSteps, programOnInput).note);
    const bool safe = trace.safe;
    if (!CloseTrace(trace)) {
      const char* problem =
          !safe ? Tr("fejl under skrivning af sporfilen")
          : trace.existed
              ? Tr("fejl under skrivning af sporfilen (intet skrevet; den gamle fil af det navn er "
                   "uændret)")
              : Tr("fejl under skrivning af sporfilen (intet skrevet)");
      Complain("run", a.trace + ": " + problem);
      failed = true;
    }
  }
  if (!io.Finish()) {
    Complain("run", Tr("fejl ved skrivning på standarduddata"));
    failed = true;
  }
  const RunEnding ending = EndingOf(watched, io, a.maxSteps, programOnInput);
  if (!ending.message.empty()) Complain("run", ending.message);
  int status = failed ? kExitFileProblem : ending.status;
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
