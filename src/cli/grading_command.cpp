// `kviro test`: grading programs against a file of test cases, in parallel, reported in the
// order the programs were given.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/program_load.h"
#include "cli/run_io.h"
#include "cli/subcommands.h"
#include "core/case_file.h"
#include "core/path_names.h"
#include "core/value_formats.h"
#include "platform/cp865.h"
#include "platform/file_system.h"

namespace kviro::cli {

namespace {

constexpr size_t kLargestCaseFile = 1 << 22;  // a larger case file is refused unread
constexpr int kExitSomeFailed = 1;
constexpr uint64_t kMostJobs = 1024;  // threads at most

// The programs an argument names: a folder stands for the program files in it, by name.
std::vector<std::string> ProgramsOf(const std::string& argument) {
  std::string folder = argument;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::vector<std::string> names;
  for (const DirectoryEntry& e : SearchSystemDirectory(folder, kProgramMask)) {
    if (!e.isDirectory) names.push_back(folder + "/" + e.systemName);
  }
  if (names.empty()) names.push_back(argument);
  return names;
}

// What became of one program: its cases' results, or why it could not be read.
struct ProgramReport {
  std::string name;
  std::string problem;  // the file could not be read; every case counts as failed
  std::vector<CaseResult> results;
  int passed = 0;
};

// Grades one program against every case.
ProgramReport GradeProgram(const std::string& name, const std::vector<TestCase>& cases) {
  ProgramReport report;
  report.name = name;
  const LoadedProgram program = LoadProgramArgument(name);
  if (!program.ok) {
    report.problem = program.problem;
    return report;
  }
  for (const TestCase& c : cases) {
    report.results.push_back(JudgeCase(program.state, c));
    if (report.results.back().verdict == Verdict::Passed) ++report.passed;
  }
  return report;
}

// Grades the programs on up to `jobs` threads; the reports stay in the order given.
std::vector<ProgramReport> GradeAll(const std::vector<std::string>& programs,
                                    const std::vector<TestCase>& cases, unsigned jobs) {
  std::vector<ProgramReport> reports(programs.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < programs.size(); i = next++) {
      reports[i] = GradeProgram(programs[i], cases);
    }
  };
  const unsigned threads = std::max(1u, std::min<unsigned>(jobs, programs.size()));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) {
    // A system that refuses another thread (a process limit, no memory for its stack) leaves
    // the work to the threads there are: the calling one always takes part.
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& t : pool) t.join();
  return reports;
}

// A text as a JSON string. Bytes that are not UTF-8 (a file name may hold any) become U+FFFD,
// so the report is always valid JSON.
std::string Json(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const Utf8Char u = DecodeUtf8(text, i);
      if (u.valid && u.ch < 0xA0) {
        // A control character of the upper half, which a terminal could act on.
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(u.ch));
        out += escaped;
        i += u.length - 1;
      } else if (u.valid) {
        out.append(text.substr(i, u.length));
        i += u.length - 1;
      } else {
        out += "\\ufffd";
      }
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Numbers as a JSON array.
template <typename T>
std::string JsonArray(const std::vector<T>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ",";
    out += std::to_string(values[i]);
  }
  return out + "]";
}

// The report as text: a verdict line per program, a line per failed case, the closing count.
std::string TextReport(const std::vector<ProgramReport>& reports,
                       const std::vector<TestCase>& cases, int passed, int failed) {
  std::string out;
  for (const ProgramReport& r : reports) {
    const std::string name = Shown(r.name);
    if (!r.problem.empty()) {
      out += name + ": 0 af " + std::to_string(cases.size()) + " bestået (" + r.problem + ")\n";
      continue;
    }
    out += name + ": " + std::to_string(r.passed) + " af " + std::to_string(cases.size()) +
           " bestået\n";
    for (size_t i = 0; i < r.results.size(); ++i) {
      if (r.results[i].verdict == Verdict::Passed) continue;
      out += "  linje " + std::to_string(r.results[i].line) + ": " +
             VerdictText(cases[i], r.results[i]) + "\n";
    }
  }
  out += std::to_string(passed) + " bestået, " + std::to_string(failed) + " fejlet\n";
  return out;
}

// The report as JSON, one object with the programs in the order given.
std::string JsonReport(const std::vector<ProgramReport>& reports,
                       const std::vector<TestCase>& cases, int passed, int failed) {
  std::string out = "{\"programs\":[";
  for (size_t p = 0; p < reports.size(); ++p) {
    const ProgramReport& r = reports[p];
    if (p > 0) out += ",";
    out += "\n{\"program\":" + Json(r.name) + ",\"passed\":" + std::to_string(r.passed) +
           ",\"total\":" + std::to_string(cases.size()) +
           ",\"error\":" + (r.problem.empty() ? "null" : Json(r.problem)) + ",\"failures\":[";
    bool first = true;
    for (size_t i = 0; i < r.results.size(); ++i) {
      const CaseResult& c = r.results[i];
      if (c.verdict == Verdict::Passed) continue;
      if (!first) out += ",";
      first = false;
      out += "\n {\"line\":" + std::to_string(c.line) +
             ",\"verdict\":" + Json(VerdictCode(c.verdict)) +
             ",\"message\":" + Json(VerdictText(cases[i], c)) +
             ",\"expected\":" + JsonArray(cases[i].expected) +
             ",\"expected_division\":" + (cases[i].divisionExpected ? "true" : "false") +
             ",\"actual\":" + JsonArray(c.actual) +
             ",\"actual_cut\":" + (c.actualCut ? "true" : "false") +
             ",\"division\":" + (c.division ? "true" : "false");
      if (c.verdict == Verdict::StepLimit) {
        out += ",\"max_steps\":" + std::to_string(c.maxSteps) +
               ",\"loop\":" + (c.loop ? "true" : "false");
        if (c.loop) out += ",\"loop_period\":" + std::to_string(c.loopPeriod);
      }
      out += "}";
    }
    out += "]}";
  }
  out +=
      "\n],\"passed\":" + std::to_string(passed) + ",\"failed\":" + std::to_string(failed) + "}\n";
  return out;
}

}  // namespace

int TestCommand(int argc, char** args) {
  bool json = false;
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::string> positional;
  for (int i = 1; i < argc;) {
    const std::string_view arg = args[i];
    if (arg == "--json") {
      json = true;
      ++i;
    } else if (const OptionValue o = TakeOption(argc, args, i, "--jobs");
               o.result != OptionResult::NotThisOption) {
      i = o.next;
      if (o.result == OptionResult::MissingValue)
        return UsageError("test", "--jobs mangler sit antal");
      const StepCount count = ParseStepCount(o.value);
      if (!count.ok || count.value == 0 || count.value > kMostJobs) {
        return UsageError("test", "--jobs: \"" + std::string(o.value) + "\" er ikke et antal");
      }
      jobs = static_cast<unsigned>(count.value);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("test", "ukendt tilvalg: " + std::string(arg));
    } else {
      positional.emplace_back(arg);
      ++i;
    }
  }
  if (positional.empty()) return UsageError("test", "CASES mangler");
  if (positional.size() < 2) return UsageError("test", "mindst ét PROGRAM mangler");
  if (std::count(positional.begin(), positional.end(), "-") > 1) {
    return UsageError("test", "standardinddata (-) kan kun læses én gang");
  }

  const TextRead read = ReadTextArgument(positional[0], kLargestCaseFile);
  if (!read.ok) {
    Complain("test", read.problem);
    return kExitUsage;
  }
  const CaseFile file = ParseCases(read.text);
  if (!file.errors.empty()) {
    for (const SourceError& e : file.errors) {
      std::fprintf(stderr, "%s\n", Shown(ErrorLine(positional[0], e)).c_str());
    }
    return kExitUsage;
  }
  // A case file without cases would grade every program as passed.
  if (file.cases.empty()) {
    Complain("test", positional[0] + ": ingen testtilfælde (kun tomme linjer og kommentarer)");
    return kExitUsage;
  }
  std::vector<std::string> programs;
  for (size_t i = 1; i < positional.size(); ++i) {
    for (std::string& name : ProgramsOf(positional[i])) programs.push_back(std::move(name));
  }
  const std::vector<ProgramReport> reports = GradeAll(programs, file.cases, jobs);

  int passed = 0;
  int failed = 0;
  for (const ProgramReport& r : reports) {
    passed += r.passed;
    failed += static_cast<int>(file.cases.size()) - r.passed;
  }
  const std::string report = json ? JsonReport(reports, file.cases, passed, failed)
                                  : TextReport(reports, file.cases, passed, failed);
  if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() ||
      std::fflush(stdout) != 0) {
    Complain("test", "fejl ved skrivning på standarduddata");
    return kExitSomeFailed;
  }
  return failed == 0 ? 0 : kExitSomeFailed;
}

}  // namespace kviro::cli
