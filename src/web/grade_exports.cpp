// Grading on the page: "Tjek" of the program in the workbench's memory and the grading page's
// class report, both by the grading of `kviro test` itself. The case file and the hand-ins are
// written into folders of the module's own memory file system and read from there as the
// command line reads them from disk, so that every verdict, message and report byte is the
// command line's. Plain exports (never asyncified: none waits for a key), called as
// Module._kviro_NAME(...) between key waits, not through ccall. Bytes and texts in are written
// into memory from kviro_alloc and given back to kviro_free after the call; texts are UTF-8
// with a closing 0.
//
//   int kviro_grade_cases(const char* name, const uint8_t* bytes, int size)
//     Reads a case file's bytes as `kviro test NAME ...` reads CASES (NAME a relative path
//     such as "sum.cases"). 0 when it can grade; otherwise the number of lines of report 6,
//     which say why not as `kviro test` says it; -1 for a NAME that is no relative path.
//   int kviro_check(const char* name)
//     Grades the program in the workbench's memory and registers, as a program file named NAME
//     ("SUM.KVR"; "" for PROGRAM.KVR), against the cases read; report 7 is then the JSON of
//     `kviro test --json --for-students CASES NAME` for it (hidden cases only passed or
//     failed). Returns the cases passed; -1 without cases that can grade.
//   void kviro_grade_clear()
//     Forgets the hand-ins given and the class graded.
//   int kviro_grade_add(const char* path, const uint8_t* bytes, int size)
//     A hand-in at a relative path ("klasse/anna.KVR"). 0 when added; 1 for a path that is no
//     relative path of plain names ("..", "/x", "a//b", a name and a folder at once); 2 when
//     it could not be written.
//   int kviro_grade_class(const char* arguments, int size)
//     Grades the hand-ins as `kviro test CASES ARGUMENT...` grades them in a folder holding the
//     files given, ARGUMENTs (hand-in folders or files) separated by 0 bytes. Returns the
//     programs graded; -1 without cases that can grade or for an argument that is no relative
//     path.
//   const uint8_t* kviro_grade_report(int form) / int kviro_grade_report_size()
//     A report's bytes and their number (valid until the next call of kviro_grade_report; no
//     closing 0 counted): of the class, 0
//     the text of `kviro test`, 1 the CSV of --csv, 2 the JSON of --json, 3, 4 and 5 the same
//     with --for-students; 6 the case file's problems, a line each; 7 the check's JSON.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/grading.h"
#include "cli/program_load.h"
#include "core/case_file.h"
#include "core/machine_state.h"
#include "platform/file_system.h"

namespace kviro {

namespace {

constexpr char kCasesFolder[] = "/grading/cases";      // the case file, under its own name
constexpr char kHandInFolder[] = "/grading/hand-ins";  // the hand-ins, under their paths
constexpr char kCheckFolder[] = "/grading/check";      // the program of a check
constexpr char kCheckName[] = "PROGRAM.KVR";           // the program's name when it has none

enum ReportForm {
  kText,
  kCsv,
  kJson,
  kStudentText,
  kStudentCsv,
  kStudentJson,
  kCaseProblems,
  kCheckJson,
  kReportForms,
};

// What the exports keep between calls.
struct Grading {
  std::string casesName;
  std::vector<TestCase> cases;
  bool casesRead = false;  // the cases can grade
  std::vector<std::string> caseProblems;
  std::vector<cli::ProgramReport> reports;  // the class
  std::vector<std::string> skipped;         // its files that are neither programs nor sources
  std::vector<cli::ProgramReport> check;    // the program of the last check
  std::string shown;                        // the report last asked for
};
Grading State;

// Whether a path is relative and of plain names: no "", "." or ".." among them, no "\0".
bool PlainRelativePath(std::string_view path) {
  if (path.empty() || path.size() > PATH_MAX) return false;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos) {
      return false;
    }
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// The current directory while a grading reads its files relative to a folder, and back after.
class InFolder {
 public:
  explicit InFolder(const char* folder) {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) != nullptr) previous_ = here;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    entered_ = chdir(folder) == 0;
    // A grading writes only where the workbench never looks: its folder needs no storing.
    hook_ = FileCommitHook;
    FileCommitHook = nullptr;
    // The module's file system starts with every permission masked, which would make a file
    // written here unreadable (the workbench sets the same mask when it starts).
    mask_ = umask(022);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  ~InFolder() {
    umask(mask_);
    FileCommitHook = hook_;
    if (!previous_.empty()) chdir(previous_.c_str());
  }
  bool Entered() const { return entered_; }

 private:
  std::string previous_;
  bool entered_ = false;
  CommitHook hook_ = nullptr;
  mode_t mask_ = 0;
};

// Writes bytes to a relative path under a folder, making the folders on the way; 0, or 1 for
// a path it cannot take, 2 for a write that failed.
int WriteUnder(const char* folder, std::string_view path, const uint8_t* bytes, int size) {
  if (!PlainRelativePath(path) || size < 0 || (size > 0 && bytes == nullptr)) return 1;
  const std::filesystem::path file = std::filesystem::path(folder) / std::string(path);
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error || std::filesystem::is_directory(file, error)) return 1;
  const mode_t mask = umask(022);  // readable, as InFolder says why
  std::FILE* stream = std::fopen(file.c_str(), "wb");
  umask(mask);
  if (stream == nullptr) return std::filesystem::exists(file.parent_path(), error) ? 2 : 1;
  const bool written =
      std::fwrite(bytes, 1, static_cast<size_t>(size), stream) == static_cast<size_t>(size);
  return std::fclose(stream) == 0 && written ? 0 : 2;
}

// Empties a folder of the grading.
void Clear(const char* folder) {
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}

// The JSON report of a list of programs with the cases read.
std::string Json(const std::vector<cli::ProgramReport>& reports, bool forStudents,
                 const std::vector<std::string>& skipped = {}) {
  return cli::JsonReport(reports, State.cases, {.forStudents = forStudents}, State.casesName,
                         skipped);
}

}  // namespace

}  // namespace kviro

extern "C" {

EMSCRIPTEN_KEEPALIVE int kviro_grade_cases(const char* name, const uint8_t* bytes, int size) {
  using namespace kviro;
  State.casesRead = false;
  State.cases.clear();
  State.caseProblems.clear();
  State.casesName = name != nullptr ? name : "";
  Clear(kCasesFolder);
  if (WriteUnder(kCasesFolder, State.casesName, bytes, size) != 0) return -1;
  const InFolder folder(kCasesFolder);
  if (!folder.Entered()) return -1;
  const cli::TextRead read = cli::ReadTextArgument(State.casesName, cli::kLargestCaseFile);
  Clear(kCasesFolder);
  if (!read.ok) {
    State.caseProblems.push_back("kviro test: " + cli::Shown(read.problem));
    return 1;
  }
  const CaseFile file = ParseCases(read.text);
  for (const SourceError& e : file.errors) {
    State.caseProblems.push_back(cli::Shown(ErrorLine(State.casesName, e)));
  }
  if (file.errors.empty() && file.cases.empty()) {
    State.caseProblems.push_back(
        "kviro test: " + cli::Shown(State.casesName + ": " + kviro::Tr(cli::kNoCasesProblem)));
  }
  if (!State.caseProblems.empty()) return static_cast<int>(State.caseProblems.size());
  State.cases = file.cases;
  State.casesRead = true;
  return 0;
}

EMSCRIPTEN_KEEPALIVE int kviro_check(const char* name) {
  using namespace kviro;
  State.check.clear();
  if (!State.casesRead) return -1;
  std::string program = name != nullptr && *name != '\0' ? name : kCheckName;
  if (!PlainRelativePath(program) || program.find('/') != std::string::npos) program = kCheckName;
  Clear(kCheckFolder);
  const InFolder folder(kCheckFolder);
  if (!folder.Entered() || cli::SaveProgramArgument(program, Machine).result != SaveResult::Ok) {
    return -1;
  }
  State.check = cli::GradeAll({{program, cli::ProgramKind::Program}}, State.cases, 1);
  Clear(kCheckFolder);
  return State.check.front().passed;
}

EMSCRIPTEN_KEEPALIVE void kviro_grade_clear() {
  using namespace kviro;
  Clear(kHandInFolder);
  State.reports.clear();
}

EMSCRIPTEN_KEEPALIVE int kviro_grade_add(const char* path, const uint8_t* bytes, int size) {
  return kviro::WriteUnder(kviro::kHandInFolder, path != nullptr ? path : "", bytes, size);
}

EMSCRIPTEN_KEEPALIVE int kviro_grade_class(const char* arguments, int size) {
  using namespace kviro;
  State.reports.clear();
  if (!State.casesRead || size < 0 || (size > 0 && arguments == nullptr)) return -1;
  std::vector<std::string> given;
  for (std::string_view rest(arguments, static_cast<size_t>(size)); !rest.empty();) {
    const size_t end = rest.find('\0');
    given.emplace_back(rest.substr(0, end));
    if (!PlainRelativePath(given.back())) return -1;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  const InFolder folder(kHandInFolder);
  if (!folder.Entered()) return -1;
  std::vector<cli::ProgramToGrade> programs;
  State.skipped.clear();
  for (const std::string& argument : given) {
    cli::ProgramList list = cli::ListArgument(argument);
    for (cli::ProgramToGrade& p : list.programs) programs.push_back(std::move(p));
    for (std::string& name : list.skipped) State.skipped.push_back(std::move(name));
  }
  State.reports = cli::GradeAll(programs, State.cases, 1);
  return static_cast<int>(State.reports.size());
}

EMSCRIPTEN_KEEPALIVE const uint8_t* kviro_grade_report(int form) {
  using namespace kviro;
  const cli::ReportOptions teacher;
  const cli::ReportOptions students{.forStudents = true};
  std::string& out = State.shown;
  out.clear();
  switch (form) {
    case kText:
    case kStudentText:
      out = cli::TextReport(State.reports, State.cases, form == kText ? teacher : students,
                            State.skipped);
      break;
    case kCsv:
    case kStudentCsv:
      out = cli::CsvReport(State.reports, State.cases, form == kCsv ? teacher : students);
      break;
    case kJson:
    case kStudentJson:
      out = Json(State.reports, form == kStudentJson, State.skipped);
      break;
    case kCaseProblems:
      for (const std::string& line : State.caseProblems) out += line + "\n";
      break;
    case kCheckJson:
      if (!State.check.empty()) out = Json(State.check, true);
      break;
    default:
      break;
  }
  return reinterpret_cast<const uint8_t*>(out.c_str());
}

EMSCRIPTEN_KEEPALIVE int kviro_grade_report_size() {
  return static_cast<int>(kviro::State.shown.size());
}

}  // extern "C"
