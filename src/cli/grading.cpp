#include "cli/grading.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <new>
#include <thread>

#include "cli/program_load.h"
#include "core/assembler.h"
#include "core/path_names.h"
#include "platform/file_system.h"

namespace kviro::cli {

namespace {

constexpr char kSourceMask[] = "*.KVS";  // the mask that lists assembler sources

// Grades a program that was read into a state.
void JudgeAll(const MachineState& state, const std::vector<TestCase>& cases,
              ProgramReport& report) {
  report.results.reserve(cases.size());
  for (const TestCase& c : cases) {
    report.results.push_back(JudgeCase(state, c));
    if (report.results.back().verdict == Verdict::Passed) ++report.passed;
  }
}

// The report of a program whose grading failed on the calling thread too.
ProgramReport FailedReport(const ProgramToGrade& program, bool outOfMemory) {
  ProgramReport report;
  report.name = program.name;
  report.kind = program.kind;
  report.status = ProgramStatus::GradingFailed;
  report.problem = outOfMemory ? "kunne ikke bedømmes: for lidt hukommelse"
                               : "kunne ikke bedømmes (intern fejl)";
  return report;
}

}  // namespace

std::vector<ProgramToGrade> ProgramsOf(const std::string& argument) {
  std::error_code error;
  if (argument == "-" || !std::filesystem::is_directory(argument, error)) {
    return {{argument, IsSourceArgument(argument) ? ProgramKind::Source : ProgramKind::Program}};
  }
  std::string folder = argument;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::vector<ProgramToGrade> programs;
  for (const DirectoryEntry& e : SearchSystemDirectory(folder, "*.*")) {
    if (e.isDirectory) continue;
    const std::string path = folder == "/" ? "/" + e.systemName : folder + "/" + e.systemName;
    if (MatchMask(kProgramMask, e.name)) programs.push_back({path, ProgramKind::Program});
    if (MatchMask(kSourceMask, e.name)) programs.push_back({path, ProgramKind::Source});
  }
  if (programs.empty()) programs.push_back({argument, ProgramKind::Folder});
  return programs;
}

ProgramReport GradeProgram(const ProgramToGrade& program, const std::vector<TestCase>& cases) {
  ProgramReport report;
  report.name = program.name;
  report.kind = program.kind;
  if (program.kind == ProgramKind::Folder) {
    // A folder that cannot be listed lists as empty: tell the two apart.
    std::error_code error;
    std::filesystem::directory_iterator listing(program.name, error);
    report.status = error ? ProgramStatus::Unreadable : ProgramStatus::NoPrograms;
    report.problem = error ? "mappen kan ikke læses"
                           : "mappen har ingen programfiler (*.KVR) og ingen kilder (*.kvs)";
    return report;
  }
  if (program.kind == ProgramKind::Source) {
    const SourceRead source = AssembleSourceArgument(program.name);
    if (!source.problem.empty()) {
      report.status = ProgramStatus::Unreadable;
      // The reason without the name in front of it.
      report.problem =
          source.problem.substr(std::min(source.problem.size(), program.name.size() + 2));
      return report;
    }
    report.systemPath = source.systemPath;
    const Assembly& assembly = source.assembly;
    if (!assembly.errors.empty()) {
      report.status = ProgramStatus::NotAssembled;
      report.problem = "kilden kan ikke oversættes";
      for (const SourceError& e : assembly.errors) {
        // Named as the reports name the program, so that two names never read alike.
        report.assemblerErrors.push_back(ErrorLine(ReportName(program.name), e));
      }
      return report;
    }
    JudgeAll(assembly.state, cases, report);
    return report;
  }
  const LoadedProgram loaded = LoadProgramArgument(program.name);
  if (!loaded.ok) {
    report.status = ProgramStatus::Unreadable;
    report.problem = loaded.problem;
    return report;
  }
  report.systemPath = loaded.systemPath;
  JudgeAll(loaded.state, cases, report);
  return report;
}

std::vector<ProgramReport> GradeAll(const std::vector<ProgramToGrade>& programs,
                                    const std::vector<TestCase>& cases, unsigned jobs,
                                    Grader grade) {
  std::vector<ProgramReport> reports(programs.size());
  // Set by a thread whose grading of that program failed; written without allocating.
  std::vector<char> failed(programs.size(), 0);
  std::atomic<size_t> next{0};
  // A thread that fails once (no memory for it, as a process limit can leave) stops taking
  // programs; the calling thread goes on to the end.
  auto work = [&](bool calling) {
    for (size_t i = next++; i < programs.size(); i = next++) {
      try {
        reports[i] = grade(programs[i], cases);
      } catch (...) {
        failed[i] = 1;
        if (!calling) return;
      }
    }
  };
  unsigned threads = std::max(1u, static_cast<unsigned>(std::min<size_t>(jobs, programs.size())));
#ifndef __STDCPP_THREADS__
  threads = 1;  // a build without threads (the web page's) grades on the calling thread alone
#endif
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) {
    // A system that refuses another thread (a process limit, no memory for its stack) leaves
    // the work to the threads there are: the calling one always takes part.
    try {
      pool.emplace_back(work, false);
    } catch (...) {
      break;
    }
  }
  work(true);
  for (std::thread& t : pool) t.join();
  for (size_t i = 0; i < programs.size(); ++i) {
    if (failed[i] == 0) continue;
    try {
      reports[i] = grade(programs[i], cases);
    } catch (const std::bad_alloc&) {
      reports[i] = FailedReport(programs[i], true);
    } catch (...) {
      reports[i] = FailedReport(programs[i], false);
    }
  }
  return reports;
}

}  // namespace kviro::cli
