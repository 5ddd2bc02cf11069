// `kviro test`: grading programs and sources against a file of test cases, in parallel,
// reported in the order the programs were given.
#include <algorithm>
#include <cstdio>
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
#include "core/case_file.h"
#include "core/value_formats.h"
#include "platform/file_system.h"

namespace kviro::cli {

namespace {

constexpr int kExitSomeFailed = 1;
constexpr uint64_t kMostJobs = 1024;  // threads at most

// What the command line of `kviro test` asks for.
struct TestArguments {
  bool json = false;
  std::string csv;  // "" for none, "-" for standard output
  ReportOptions options;
  unsigned jobs = 1;
  std::vector<std::string> positional;
};

struct ParsedTest {
  TestArguments arguments;
  int error = 0;  // the exit status of a command-line error, 0 when none
};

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
                            std::string(arg.substr(0, arg.find('='))) + " kan kun gives én gang")};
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
        return {a, UsageError("test", "--jobs mangler sit antal")};
      }
      const StepCount count = ParseStepCount(o.value);
      const bool digits =
          !o.value.empty() && o.value.find_first_not_of("0123456789") == std::string_view::npos;
      const std::string most = std::to_string(kMostJobs);
      if (digits && (!count.ok || count.value > kMostJobs)) {
        return {a, UsageError("test", "--jobs: \"" + std::string(o.value) +
                                          "\" er for mange (højst " + most + ")")};
      }
      if (!count.ok || count.value == 0) {
        return {a, UsageError("test", "--jobs: \"" + std::string(o.value) +
                                          "\" er ikke et antal 1.." + most)};
      }
      a.jobs = static_cast<unsigned>(count.value);
    } else if (const OptionValue o = TakeOption(argc, args, i, "--csv");
               o.result != OptionResult::NotThisOption) {
      i = o.next;
      if (o.result == OptionResult::MissingValue || o.value.empty()) {
        return {a, UsageError("test", "--csv mangler sin FIL")};
      }
      a.csv = o.value;
    } else {
      return {a, UsageError("test", "ukendt tilvalg: " + std::string(arg))};
    }
  }
  // A name for the file standard output already writes is standard output itself.
  if (!a.csv.empty() && a.csv != "-" &&
      SameFile(SystemFileIdentity(a.csv), SystemFileIdentity("/dev/stdout"))) {
    a.csv = "-";
  }
  if (a.positional.empty()) {
    parsed.error = UsageError("test", "CASES mangler");
  } else if (a.positional.size() < 2) {
    parsed.error = UsageError("test", "mindst ét PROGRAM mangler");
  } else if (std::count(a.positional.begin(), a.positional.end(), "-") > 1) {
    parsed.error = UsageError("test", "standardinddata (-) kan kun læses én gang");
  } else if (a.csv == "-" && a.json) {
    parsed.error = UsageError("test", "--csv - og --json kan ikke begge skrive på standarduddata");
  }
  return parsed;
}

// Writes a report on standard output; false (with the message given) when it failed.
bool WriteStandardOutput(const std::string& report) {
  if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() ||
      std::fflush(stdout) != 0) {
    Complain("test", "fejl ved skrivning på standarduddata");
    return false;
  }
  return true;
}

// Writes the CSV report to its file: a plain file the safe way (the old one replaced only
// once the new one is whole), a device or a pipe as it is; false (with the message given)
// when it failed.
bool WriteCsvFile(const std::string& path, const std::string& report) {
  const WrittenOutput written = WriteOutputFile(path, report);
  if (written.result == OutputResult::CannotCreate) {
    Complain("test", path + ": CSV-filen kan ikke oprettes");
  } else if (written.result == OutputResult::WriteFailed) {
    const std::string kept = written.replacing ? " (den gamle fil er uændret)" : " (intet skrevet)";
    Complain("test", path + ": fejl under skrivning af CSV-filen" + (written.safe ? kept : ""));
  }
  return written.result == OutputResult::Ok;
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
    const std::string shown = casesName == "-" ? "<stdin>" : casesName;
    for (const SourceError& e : file.errors) {
      std::fprintf(stderr, "%s\n", Shown(ErrorLine(shown, e)).c_str());
    }
    return kExitUsage;
  }
  // A case file without cases would grade every program as passed.
  if (file.cases.empty()) {
    Complain("test", casesName + ": " + kNoCasesProblem);
    return kExitUsage;
  }
  std::vector<ProgramToGrade> programs;
  for (size_t i = 1; i < a.positional.size(); ++i) {
    for (ProgramToGrade& p : ProgramsOf(a.positional[i])) programs.push_back(std::move(p));
  }
  const std::vector<ProgramReport> reports = GradeAll(programs, file.cases, a.jobs);
  // The CSV file replaces what it names: never the case file or a program that was graded,
  // under whatever name it was found, nor standard input's file. A name that differs only in
  // letter case is refused too: on a file system that ignores case it is the same file.
  if (!a.csv.empty() && a.csv != "-") {
    bool clash = !read.systemPath.empty() && SameOutput(a.csv, read.systemPath);
    for (const ProgramReport& r : reports) {
      clash = clash || (!r.systemPath.empty() && SameOutput(a.csv, r.systemPath));
    }
    if (clash) return UsageError("test", "--csv må ikke være CASES eller et PROGRAM: " + a.csv);
    if (IsStandardInputFile(a.csv)) {
      return UsageError("test", "--csv må ikke være filen på standardinddata: " + a.csv);
    }
  }

  const GradingTotals totals = CountCases(reports, file.cases.size());
  int status = totals.failed == 0 ? 0 : kExitSomeFailed;
  if (a.csv == "-") {
    return WriteStandardOutput(CsvReport(reports, file.cases, a.options)) ? status
                                                                          : kExitSomeFailed;
  }
  // The table first: a reader of standard output that stops early (head) cannot keep it from
  // being written.
  if (!a.csv.empty() && !WriteCsvFile(a.csv, CsvReport(reports, file.cases, a.options))) {
    status = kExitSomeFailed;
  }
  const std::string report = a.json ? JsonReport(reports, file.cases, a.options, casesName)
                                    : TextReport(reports, file.cases, a.options);
  if (!WriteStandardOutput(report)) status = kExitSomeFailed;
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
    Complain("test", "for lidt hukommelse til rapporten");
    return kExitSomeFailed;
  }
}

}  // namespace kviro::cli
