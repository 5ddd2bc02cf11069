// `kviro test`: grading programs and sources against a file of test cases, in parallel,
// reported in the order the programs were given.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "cli/grading.h"
#include "cli/output_file.h"
#include "cli/program_load.h"
#include "cli/run_io.h"
#include "cli/subcommands.h"
#include "core/assembler.h"
#include "core/case_file.h"
#include "core/texts.h"
#include "core/value_formats.h"
#include "platform/file_system.h"

namespace kviro::cli {

namespace {

constexpr int kExitSomeFailed = 1;
constexpr uint64_t kMostJobs = 1024;  // threads at most

// What the command line of `kviro test` asks for.
struct TestArguments {
  bool json = false;
  std::string csv;         // "" for none, "-" for standard output
  std::string junit;       // the same
  std::string gradescope;  // the same
  std::string feedback;    // a folder, "" for none
  ReportOptions options;
  unsigned jobs = 1;
  std::vector<std::string> positional;
};

struct ParsedTest {
  TestArguments arguments;
  int error = 0;  // the exit status of a command-line error, 0 when none
};

constexpr const char* kFileOptions[] = {"--csv", "--junit", "--gradescope"};  // "-": stdout

// Where the arguments keep an output option's value.
std::string* OutputOf(TestArguments& a, std::string_view option) {
  if (option == "--csv") return &a.csv;
  if (option == "--junit") return &a.junit;
  if (option == "--gradescope") return &a.gradescope;
  return &a.feedback;
}

// An output option's value.
const std::string& OutputOf(const TestArguments& a, std::string_view option) {
  return *OutputOf(const_cast<TestArguments&>(a), option);
}

// An output option and its value, or option nullptr when the argument is none of them.
struct FileOption {
  const char* option = nullptr;
  bool folder = false;
  OptionValue value;
};

// Takes --csv, --junit, --gradescope or --feedback with its value.
FileOption TakeFileOption(int argc, char** args, int i) {
  for (const char* option : {"--csv", "--junit", "--gradescope", "--feedback"}) {
    const OptionValue o = TakeOption(argc, args, i, option);
    if (o.result != OptionResult::NotThisOption) {
      return {option, std::string_view(option) == "--feedback", o};
    }
  }
  return {};
}

// Reads the command line of `kviro test`.
ParsedTest ParseTestArguments(int argc, char** args) {
  ParsedTest parsed;
  TestArguments& a = parsed.arguments;
  a.jobs = std::max(1u, std::thread::hardware_concurrency());
  bool optionsEnded = false;
  GivenOptions given;
  for (int i = 1; i < argc;) {
    const std::string_view arg = args[i];
    if (!optionsEnded && arg.starts_with("--") && arg != "--" &&
        !NoteOption(given, arg.substr(0, arg.find('=')))) {
      return {a, UsageError("test",
                            Fill(Tr("%1 kan kun gives én gang"), {arg.substr(0, arg.find('='))}))};
    }
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      a.positional.emplace_back(arg);
      ++i;
    } else if (arg == "--") {
      optionsEnded = true;
      ++i;
    } else if (arg == "--json") {
      a.json = true;
      ++i;
    } else if (arg == "--for-students") {
      a.options.forStudents = true;
      ++i;
    } else if (arg == "--verbose") {
      a.options.verbose = true;
      ++i;
    } else if (const OptionValue o = TakeOption(argc, args, i, "--jobs");
               o.result != OptionResult::NotThisOption) {
      i = o.next;
      if (o.result == OptionResult::MissingValue) {
        return {a, UsageError("test", Tr("--jobs mangler sit antal"))};
      }
      const StepCount count = ParseStepCount(o.value);
      const bool digits =
          !o.value.empty() && o.value.find_first_not_of("0123456789") == std::string_view::npos;
      const std::string most = std::to_string(kMostJobs);
      if (digits && (!count.ok || count.value > kMostJobs)) {
        return {a, UsageError("test",
                              Fill(Tr("--jobs: \"%1\" er for mange (højst %2)"), {o.value, most}))};
      }
      if (!count.ok || count.value == 0) {
        return {a, UsageError("test",
                              Fill(Tr("--jobs: \"%1\" er ikke et antal 1..%2"), {o.value, most}))};
      }
      a.jobs = static_cast<unsigned>(count.value);
    } else if (const FileOption f = TakeFileOption(argc, args, i); f.option != nullptr) {
      i = f.value.next;
      if (f.value.result == OptionResult::MissingValue || f.value.value.empty()) {
        return {a, UsageError("test",
                              Fill(f.folder ? Tr("%1 mangler sin MAPPE") : Tr("%1 mangler sin FIL"),
                                   {f.option}))};
      }
      if (f.folder && f.value.value == "-") {
        return {a, UsageError("test",
                              Tr("--feedback skriver filer i en MAPPE, ikke på standarduddata"))};
      }
      *OutputOf(a, f.option) = f.value.value;
    } else {
      return {a, UsageError("test", Fill(Tr("ukendt tilvalg: %1"), {arg}))};
    }
  }
  // A name for the file standard output already writes is standard output itself.
  int onStandardOutput = a.json ? 1 : 0;
  for (const char* option : kFileOptions) {
    std::string& path = *OutputOf(a, option);
    if (!path.empty() && path != "-" &&
        SameFile(SystemFileIdentity(path), SystemFileIdentity("/dev/stdout"))) {
      path = "-";
    }
    if (path == "-") ++onStandardOutput;
  }
  if (a.positional.empty()) {
    parsed.error = UsageError("test", Tr("CASES mangler"));
  } else if (a.positional.size() < 2) {
    parsed.error = UsageError("test", Tr("mindst ét PROGRAM mangler"));
  } else if (std::count(a.positional.begin(), a.positional.end(), "-") > 1) {
    parsed.error = UsageError("test", Tr("standardinddata (-) kan kun læses én gang"));
  } else if (onStandardOutput > 1) {
    parsed.error =
        UsageError("test", Tr("kun én af --json, --csv -, --junit - og --gradescope - kan skrive "
                              "på standarduddata"));
  }
  return parsed;
}

// Writes a report on standard output; false (with the message given) when it failed.
bool WriteStandardOutput(const std::string& report) {
  if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() ||
      std::fflush(stdout) != 0) {
    Complain("test", Tr("fejl ved skrivning på standarduddata"));
    return false;
  }
  return true;
}

// Writes a report to its file by the rule of every output (a device or a pipe as it is, a plain
// file the safe way); false (with the message given, the file named by `what`, "CSV-filen" in
// the language chosen) when it failed.
bool WriteReportFile(const std::string& path, const std::string& report, const std::string& what) {
  const WrittenOutput written = WriteOutputFile(path, report);
  if (written.result == OutputResult::CannotCreate) {
    Complain("test", path + ": " + Fill(Tr("%1 kan ikke oprettes"), {what}));
  } else if (written.result == OutputResult::WriteFailed) {
    const char* problem = !written.safe ? Tr("fejl under skrivning af %1")
                          : written.replacing
                              ? Tr("fejl under skrivning af %1 (den gamle fil er uændret)")
                              : Tr("fejl under skrivning af %1 (intet skrevet)");
    Complain("test", path + ": " + Fill(problem, {what}));
  }
  return written.result == OutputResult::Ok;
}

// The refusal of an output that would replace the case file or a program that was graded,
// under whatever name it was found, or standard input's file (a name that differs only in
// letter case too: on a file system that ignores case it is the same file); 0 when it may be
// written.
int RefuseClash(const std::string& option, const std::string& path, const OutputPlace& target,
                const std::vector<OutputPlace>& inputs) {
  for (const OutputPlace& input : inputs) {
    if (SamePlace(target, input)) {
      return UsageError("test",
                        Fill(Tr("%1 må ikke være CASES eller et PROGRAM: %2"), {option, path}));
    }
  }
  if (IsStandardInputFile(path)) {
    return UsageError("test",
                      Fill(Tr("%1 må ikke være filen på standardinddata: %2"), {option, path}));
  }
  return 0;
}

// A name in lower case as a file system that ignores letter case compares it: the letters A-Z
// and those of Latin-1 (Æ, Ø, Å, É, ...), written in UTF-8.
std::string FoldedName(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte >= 'A' && byte <= 'Z') {
      out[i] = static_cast<char>(byte - 'A' + 'a');
    } else if (byte == 0xC3 && i + 1 < out.size()) {
      // U+00C0..U+00DE but U+00D7 (the multiplication sign) is C3 80..C3 9E: lower by 0x20.
      const auto next = static_cast<unsigned char>(out[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
      ++i;
    }
  }
  return out;
}

// The feedback file of each report in the folder: STUDENT.txt, and STUDENT-2.txt, ... for a
// student whose name an earlier hand-in has (letter case aside) in the order given.
std::vector<std::string> FeedbackFiles(const std::string& folder,
                                       const std::vector<ProgramReport>& reports) {
  std::vector<std::string> files;
  std::vector<std::string> taken;  // the names given, in lower case
  for (const ProgramReport& r : reports) {
    const std::string student = StudentName(r.name);
    std::string name = student;
    for (int n = 2;; ++n) {
      const std::string lower = FoldedName(name);
      if (std::find(taken.begin(), taken.end(), lower) == taken.end()) {
        taken.push_back(lower);
        break;
      }
      name = student + "-" + std::to_string(n);
    }
    files.push_back((folder.back() == '/' ? folder : folder + "/") + name + ".txt");
  }
  return files;
}

// Report files to be written together, and what each is called in a message.
struct ReportFiles {
  std::vector<std::string> paths;
  std::vector<std::string> texts;
  std::vector<std::string> what;  // "CSV-filen", ... in the language chosen
  std::vector<bool> replacing;    // a file of that name was there
};

// Notes a report file for the batch.
void AddReportFile(ReportFiles& files, const std::string& path, std::string text,
                   const std::string& what) {
  files.paths.push_back(path);
  files.texts.push_back(std::move(text));
  files.what.push_back(what);
  files.replacing.push_back(SystemFileIdentity(path).exists);
}

// Writes the report files the safe way, in one batch (a sync of the disk for each would take
// far longer); false (with a message for each that failed) when one could not be written.
bool WriteReportFiles(const ReportFiles& files) {
  const std::vector<IoResult> results = WriteSystemTextFiles(files.paths, files.texts);
  bool written = true;
  for (size_t i = 0; i < files.paths.size(); ++i) {
    if (results[i] == IoResult::Ok) continue;
    written = false;
    if (results[i] == IoResult::WriteFault) {
      const char* problem = files.replacing[i]
                                ? Tr("fejl under skrivning af %1 (den gamle fil er uændret)")
                                : Tr("fejl under skrivning af %1 (intet skrevet)");
      Complain("test", files.paths[i] + ": " + Fill(problem, {files.what[i]}));
    } else {
      Complain("test", files.paths[i] + ": " + Fill(Tr("%1 kan ikke oprettes"), {files.what[i]}));
    }
  }
  return written;
}

// Adds each hand-in's feedback file in the folder (made when it is missing) to the batch, but
// never one over a file that is no such report; false (with the messages given) when one is
// left out.
bool AddFeedback(ReportFiles& batch, const std::string& folder,
                 const std::vector<std::string>& files, const std::vector<ProgramReport>& reports,
                 const std::vector<TestCase>& cases) {
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    Complain("test", folder + ": " + Tr("mappen til tilbagemeldingerne kan ikke oprettes"));
    return false;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    Complain("test", folder + ": " + Tr("er ingen mappe; ingen tilbagemeldinger skrevet"));
    return false;
  }
  bool all = true;
  for (size_t i = 0; i < reports.size(); ++i) {
    const FileIdentity existing = SystemFileIdentity(files[i]);
    if (existing.exists) {
      const TextRead old =
          existing.regular ? ReadTextArgument(files[i], kLargestCaseFile) : TextRead{};
      if (!old.ok || !IsFeedbackReport(old.text)) {
        Complain("test",
                 files[i] + ": " + Tr("findes og er ingen tilbagemelding; ikke overskrevet"));
        all = false;
        continue;
      }
    }
    AddReportFile(batch, files[i], FeedbackReport(reports[i], cases), Tr("tilbagemeldingen"));
  }
  return all;
}

// Grades and reports; the exit status.
int Grade(const TestArguments& a) {
  const std::string& casesName = a.positional[0];
  const TextRead read = ReadTextArgument(casesName, kLargestCaseFile);
  if (!read.ok) {
    Complain("test", read.problem);
    return kExitUsage;
  }
  const CaseFile file = ParseCases(read.text);
  if (!file.errors.empty()) {
    const std::string shown = casesName == "-" ? "<stdin>" : VisibleText(casesName);
    for (const SourceError& e : file.errors) {
      std::fprintf(stderr, "%s\n", Shown(ErrorLine(shown, e)).c_str());
    }
    return kExitUsage;
  }
  // A case file without cases would grade every program as passed.
  if (file.cases.empty()) {
    Complain("test", casesName + ": " + Tr(kNoCasesProblem));
    return kExitUsage;
  }
  std::vector<ProgramToGrade> programs;
  std::vector<std::string> skipped;
  for (size_t i = 1; i < a.positional.size(); ++i) {
    ProgramList list = ListArgument(a.positional[i]);
    for (ProgramToGrade& p : list.programs) programs.push_back(std::move(p));
    for (std::string& name : list.skipped) skipped.push_back(std::move(name));
  }
  // Gradescope grades one hand-in at a time: its results.json has room for one.
  if (!a.gradescope.empty() && programs.size() != 1) {
    return UsageError("test", Fill(Tr("--gradescope skriver for én aflevering, men der er %1"),
                                   {std::to_string(programs.size())}));
  }
  const std::vector<ProgramReport> reports = GradeAll(programs, file.cases, a.jobs);
  // The files written replace what they name: never the case file or a program that was
  // graded, under whatever name it was found, nor standard input's file, nor one another.
  const std::vector<std::string> feedbackFiles =
      a.feedback.empty() ? std::vector<std::string>{} : FeedbackFiles(a.feedback, reports);
  std::vector<OutputPlace> inputs;
  if (!read.systemPath.empty()) inputs.push_back(PlaceOf(read.systemPath));
  for (const ProgramReport& r : reports) {
    if (!r.systemPath.empty()) inputs.push_back(PlaceOf(r.systemPath));
  }
  struct Output {
    std::string option;
    std::string path;
    OutputPlace target;
  };
  std::vector<Output> outputs;
  for (const char* option : kFileOptions) {
    const std::string& path = OutputOf(a, option);
    if (!path.empty() && path != "-") outputs.push_back({option, path, PlaceOf(path)});
  }
  // The feedback files come after: their names differ, but a link in the folder can still make
  // two of them one file, which would give one student's report to another.
  for (const std::string& path : feedbackFiles) {
    outputs.push_back({"--feedback", path, PlaceOf(path)});
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    const Output& o = outputs[i];
    if (const int refused = RefuseClash(o.option, o.path, o.target, inputs); refused != 0) {
      return refused;
    }
    for (size_t k = 0; k < i; ++k) {
      if (!SamePlace(o.target, outputs[k].target)) continue;
      if (outputs[k].option == o.option) {
        return UsageError("test", Fill(Tr("%1: %2 og %3 er samme fil (et link)"),
                                       {o.option, outputs[k].path, o.path}));
      }
      return UsageError("test", Fill(Tr("%1 og %2 kan ikke skrive samme fil: %3"),
                                     {outputs[k].option, o.option, o.path}));
    }
  }

  const GradingTotals totals = CountCases(reports, file.cases.size());
  int status = totals.failed == 0 ? 0 : kExitSomeFailed;
  // The files first: a reader of standard output that stops early (head) cannot keep them from
  // being written.
  std::string standardOutput;
  ReportFiles batch;
  // A device or a pipe is written as it is, a plain file in the batch.
  auto deliver = [&](const std::string& path, const std::string& what, auto build) {
    if (path.empty()) return;
    if (path == "-") {
      standardOutput = build();
    } else if (OutputTargetOf(path).way != OutputWay::Safe) {
      if (!WriteReportFile(path, build(), what)) status = kExitSomeFailed;
    } else {
      AddReportFile(batch, path, build(), what);
    }
  };
  deliver(a.csv, Tr("CSV-filen"), [&] { return CsvReport(reports, file.cases, a.options); });
  deliver(a.junit, Tr("JUnit-filen"), [&] { return JunitReport(reports, file.cases, a.options); });
  deliver(a.gradescope, Tr("Gradescope-filen"),
          [&] { return GradescopeReport(reports[0], file.cases); });
  if (!a.feedback.empty() && !AddFeedback(batch, a.feedback, feedbackFiles, reports, file.cases)) {
    status = kExitSomeFailed;
  }
  if (!WriteReportFiles(batch)) status = kExitSomeFailed;
  const bool reportOnStandardOutput = a.csv != "-" && a.junit != "-" && a.gradescope != "-";
  if (reportOnStandardOutput) {
    standardOutput = a.json ? JsonReport(reports, file.cases, a.options, casesName, skipped)
                            : TextReport(reports, file.cases, a.options, skipped);
  }
  if (!WriteStandardOutput(standardOutput)) status = kExitSomeFailed;
  return status;
}

}  // namespace

int TestCommand(int argc, char** args) {
  const ParsedTest parsed = ParseTestArguments(argc, args);
  if (parsed.error != 0) return parsed.error;
  // What a worker thread cannot allocate is graded again on this one; only a report too large
  // for the memory there is ends here.
  try {
    return Grade(parsed.arguments);
  } catch (const std::bad_alloc&) {
    Complain("test", Tr("for lidt hukommelse til rapporten"));
    return kExitSomeFailed;
  }
}

}  // namespace kviro::cli
