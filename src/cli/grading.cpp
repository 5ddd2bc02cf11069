#include "cli/grading.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <new>

// Worker threads where the system has them (the web page's build grades on one thread).
#if defined(__STDCPP_THREADS__) && !defined(__EMSCRIPTEN__)
#define KVIRO_WORKER_THREADS 1
#else
#define KVIRO_WORKER_THREADS 0
#endif

#if KVIRO_WORKER_THREADS
#include <pthread.h>
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cli/program_load.h"
#include "core/assembler.h"
#include "core/path_names.h"
#include "core/texts.h"
#include "platform/file_system.h"

namespace kviro::cli {

namespace {

constexpr char kSourceMask[] = "*.KVS";  // the mask that lists assembler sources
#if KVIRO_WORKER_THREADS
constexpr size_t kWorkerStack = 1 << 20;  // a worker's stack: a program file's buffer and calls
constexpr size_t kGuardBytes = 1 << 16;   // below the stack, unmapped, so an overflow faults
#endif
constexpr std::chrono::microseconds kAlone{1000};  // the calling thread grades alone at first

// Grades a program that was read into a state.
void JudgeAll(const MachineState& state, const std::vector<TestCase>& cases,
              ProgramReport& report) {
  report.results.reserve(cases.size());
  for (const TestCase& c : cases) {
    report.results.push_back(JudgeCase(state, c));
    if (report.results.back().verdict != Verdict::Passed) continue;
    ++report.passed;
    report.score += c.points;
  }
}

// Threads that run one task each on a stack of their own, given back to the system when they
// are joined: the C library keeps the stacks it allocates for threads that have ended, and
// under a limit on the address space that can leave no room for the report.
class WorkerPool {
 public:
  WorkerPool() = default;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool() { JoinAll(); }

  // Starts a thread running the task; false when the system refuses one (then nothing runs).
  template <typename Task>
  bool Start(Task task) {
#if KVIRO_WORKER_THREADS
    if (count_ == kMostWorkers) return false;
    auto* owned = new (std::nothrow) Entry<Task>(std::move(task));
    if (owned == nullptr) return false;
    void* memory = mmap(nullptr, kGuardBytes + kWorkerStack, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) {
      delete owned;
      return false;
    }
    mprotect(memory, kGuardBytes, PROT_NONE);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, static_cast<char*>(memory) + kGuardBytes, kWorkerStack);
    pthread_t thread;
    const int created = pthread_create(&thread, &attributes, &Entry<Task>::Run, owned);
    pthread_attr_destroy(&attributes);
    if (created != 0) {
      munmap(memory, kGuardBytes + kWorkerStack);
      delete owned;
      return false;
    }
    workers_[count_++] = {thread, memory};
    return true;
#else
    (void)task;
    return false;  // a build without threads (the web page's) grades on the calling thread alone
#endif
  }

  // Waits for every thread started and gives their stacks back.
  void JoinAll() {
#if KVIRO_WORKER_THREADS
    for (size_t i = 0; i < count_; ++i) {
      pthread_join(workers_[i].thread, nullptr);
      munmap(workers_[i].memory, kGuardBytes + kWorkerStack);
    }
    count_ = 0;
#if defined(__GLIBC__)
    malloc_trim(0);  // what the workers freed goes back to the system too
#endif
#endif
  }

#if KVIRO_WORKER_THREADS
 private:
  static constexpr size_t kMostWorkers = 1024;  // as many as --jobs may ask for
  // A task and the thread entry that runs and deletes it.
  template <typename Task>
  struct Entry {
    explicit Entry(Task t) : task(std::move(t)) {}
    Task task;
    static void* Run(void* self) {
      auto* entry = static_cast<Entry*>(self);
      entry->task();
      delete entry;
      return nullptr;
    }
  };
  struct Worker {
    pthread_t thread;
    void* memory;
  };
  Worker workers_[kMostWorkers] = {};
  size_t count_ = 0;
#endif
};

// The report of a program whose grading failed on the calling thread too.
ProgramReport FailedReport(const ProgramToGrade& program, bool outOfMemory) {
  ProgramReport report;
  report.name = program.name;
  report.kind = program.kind;
  report.status = ProgramStatus::GradingFailed;
  report.problem = outOfMemory ? Tr("kunne ikke bedømmes: for lidt hukommelse")
                               : Tr("kunne ikke bedømmes (intern fejl)");
  return report;
}

}  // namespace

std::vector<ProgramToGrade> ProgramsOf(const std::string& argument) {
  return ListArgument(argument).programs;
}

ProgramList ListArgument(const std::string& argument) {
  std::error_code error;
  if (argument == "-" || !std::filesystem::is_directory(argument, error)) {
    return {{{argument, IsSourceArgument(argument) ? ProgramKind::Source : ProgramKind::Program}},
            {}};
  }
  std::string folder = argument;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  ProgramList list;
  for (const DirectoryEntry& e : SearchSystemDirectory(folder, "*.*")) {
    if (e.isDirectory) continue;
    const std::string path = folder == "/" ? "/" + e.systemName : folder + "/" + e.systemName;
    if (MatchMask(kProgramMask, e.name)) {
      list.programs.push_back({path, ProgramKind::Program});
    } else if (MatchMask(kSourceMask, e.name)) {
      list.programs.push_back({path, ProgramKind::Source});
    } else {
      list.skipped.push_back(path);
    }
  }
  if (list.programs.empty()) list.programs.push_back({argument, ProgramKind::Folder});
  return list;
}

int MaxScore(const std::vector<TestCase>& cases) {
  int most = 0;
  for (const TestCase& c : cases) most += c.points;
  return most;
}

std::string StudentName(std::string_view programName) {
  std::string_view name = programName;
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  if (const size_t slash = name.rfind('/'); slash != std::string_view::npos && name.size() > 1) {
    name.remove_prefix(slash + 1);
  }
  // ".hidden" keeps its dot: a name is never empty.
  if (const size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) {
    name = name.substr(0, dot);
  }
  return std::string(name);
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
    report.problem = error ? Tr("mappen kan ikke læses")
                           : Tr("mappen har ingen programfiler (*.KVR) og ingen kilder (*.kvs)");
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
    for (const SourceError& w : assembly.warnings) {
      report.assemblerWarnings.push_back(ErrorLine(ReportName(program.name), w));
    }
    if (!assembly.errors.empty()) {
      report.status = ProgramStatus::NotAssembled;
      report.problem = Tr("kilden kan ikke oversættes");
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
  // `until`: the calling thread's first turn ends there, with the program it is grading.
  auto work = [&](bool calling, std::chrono::steady_clock::time_point until) {
    for (size_t i = next++; i < programs.size(); i = next++) {
      try {
        reports[i] = grade(programs[i], cases);
      } catch (...) {
        failed[i] = 1;
        if (!calling) return;
      }
      if (std::chrono::steady_clock::now() >= until) return;
    }
  };
  // A class that takes the calling thread no time is graded by it alone: starting a thread
  // costs as much as grading a small program or two.
  const auto started = std::chrono::steady_clock::now();
  work(true, started + kAlone);
  unsigned threads = std::max(1u, static_cast<unsigned>(std::min<size_t>(jobs, programs.size())));
  WorkerPool pool;
  // A system that refuses another thread (a process limit, no memory for its stack) leaves the
  // work to the threads there are: the calling one always takes part.
  const auto never = std::chrono::steady_clock::time_point::max();
  for (unsigned t = 1;
       next < programs.size() && t < threads && pool.Start([&] { work(false, never); }); ++t) {
  }
  work(true, never);
  // The workers' stacks are given back before the report needs memory of its own.
  pool.JoinAll();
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
