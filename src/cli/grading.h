// Grading for `kviro test`: the programs and sources an argument names, each graded against
// every case on a pool of threads, and the reports of the grading.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/case_file.h"
#include "core/texts.h"

namespace kviro::cli {

constexpr size_t kLargestCaseFile = 1 << 22;  // a larger case file is refused unread

// Why a case file that holds only blank lines and comments cannot grade (it would pass all);
// shown through Tr.
constexpr char kNoCasesProblem[] = N_("ingen testtilfælde (kun tomme linjer og kommentarer)");

// What a command-line argument of `kviro test` names.
enum class ProgramKind {
  Program,  // a program file (or "-": one on standard input)
  Source,   // an assembler source (*.kvs), assembled first
  Folder,   // a folder with no program files and no sources in it
};

// What became of one program.
enum class ProgramStatus {
  Graded,         // every case was run
  Unreadable,     // the file is missing, cannot be read, or is no program file
  NotAssembled,   // the source has errors
  NoPrograms,     // a folder without program files or sources
  GradingFailed,  // the grading itself failed (no memory left)
};

// One thing to grade.
struct ProgramToGrade {
  std::string name;  // as given, or the folder's name and the entry's own bytes
  ProgramKind kind = ProgramKind::Program;
};

// How one program went: its cases' results, or why there are none.
struct ProgramReport {
  std::string name;
  ProgramKind kind = ProgramKind::Program;
  ProgramStatus status = ProgramStatus::Graded;
  std::string problem;                         // Danish, for every status but Graded
  std::vector<std::string> assemblerErrors;    // "file:line:column: message", for NotAssembled
  std::vector<std::string> assemblerWarnings;  // the same form, for a source that assembled
  std::vector<CaseResult> results;             // in the order of the cases, for Graded
  int passed = 0;
  int score = 0;           // the points of the cases passed
  std::string systemPath;  // the file that was read, where one was
};

// What an argument names: a folder stands for its program files and sources, by name (or
// for itself when it has none); anything else is one program, a source by its extension.
std::vector<ProgramToGrade> ProgramsOf(const std::string& argument);

// The programs of an argument, and the files of its folder that are neither program files nor
// sources (as "folder/name"), so that none goes unseen.
struct ProgramList {
  std::vector<ProgramToGrade> programs;
  std::vector<std::string> skipped;
};

// What an argument names, as ProgramsOf gives it, with the files skipped.
ProgramList ListArgument(const std::string& argument);

// The points of every case together: what a program that passes them all scores.
int MaxScore(const std::vector<TestCase>& cases);

// The student a hand-in is from: its file name without the folder and the extension.
std::string StudentName(std::string_view programName);

// Reads (and assembles) one program and grades it against every case.
ProgramReport GradeProgram(const ProgramToGrade& program, const std::vector<TestCase>& cases);

// How a program is graded; GradeProgram, or a stand-in in tests.
using Grader = ProgramReport (*)(const ProgramToGrade&, const std::vector<TestCase>&);

// Grades the programs on up to `jobs` threads, the calling one among them; the reports stay in
// the order given. A program whose grading fails on a thread (no memory there) is graded again
// on the calling thread once the others are done; failing there too it gets GradingFailed, so
// the list is always whole.
std::vector<ProgramReport> GradeAll(const std::vector<ProgramToGrade>& programs,
                                    const std::vector<TestCase>& cases, unsigned jobs,
                                    Grader grade = GradeProgram);

// What a report shows.
struct ReportOptions {
  bool forStudents = false;  // hidden cases show only whether they passed
  bool verbose = false;      // the text report lists passed cases too, with step counts
};

// The cases passed and failed over all programs (a program without results failed them all).
struct GradingTotals {
  int passed = 0;
  int failed = 0;
};

// Counts the cases passed and failed.
GradingTotals CountCases(const std::vector<ProgramReport>& reports, size_t caseCount);

// The report as text: a line per program, a line per failed case, the files skipped, the
// closing count.
std::string TextReport(const std::vector<ProgramReport>& reports,
                       const std::vector<TestCase>& cases, const ReportOptions& options,
                       const std::vector<std::string>& skipped = {});

// The report as one JSON object, every case of every program in it.
std::string JsonReport(const std::vector<ProgramReport>& reports,
                       const std::vector<TestCase>& cases, const ReportOptions& options,
                       std::string_view casesFile, const std::vector<std::string>& skipped = {});

// The report as CSV (RFC 4180, UTF-8 with a byte order mark, CR LF), one row per program and a
// column per case.
std::string CsvReport(const std::vector<ProgramReport>& reports, const std::vector<TestCase>& cases,
                      const ReportOptions& options);

// One hand-in's report for its student: the text report of it alone, hidden cases concealed,
// every case listed, under a first line that marks the file as such a report.
std::string FeedbackReport(const ProgramReport& report, const std::vector<TestCase>& cases);

// Whether a file's text is a report FeedbackReport wrote (and may be written over).
bool IsFeedbackReport(std::string_view text);

// One hand-in's results.json for Gradescope: its score and a test per case, a hidden case
// with its score alone.
std::string GradescopeReport(const ProgramReport& report, const std::vector<TestCase>& cases);

// The report as JUnit XML, which CI pages show: a testsuite per program, a testcase per case.
std::string JunitReport(const std::vector<ProgramReport>& reports,
                        const std::vector<TestCase>& cases, const ReportOptions& options);

// A name as the JSON and CSV reports write it: UTF-8 as it is, a byte that is not UTF-8 and a
// control character as \xNN, and a backslash of the name doubled, so that two names never give
// the same text.
std::string ReportName(std::string_view name);

// A name as the text and CSV reports write it: as ReportName does, and a character that shows
// as nothing or changes the direction of the text after it as <U+XXXX>.
std::string ShownName(std::string_view name);

// A text as a JSON string: bytes that are not UTF-8 become U+FFFD, control characters are
// escaped.
std::string JsonString(std::string_view text);

// A text as a CSV field: quoted, its quotes doubled, and a text a spreadsheet would take for a
// formula (starting with =, +, -, @, a tab or a CR) behind a "'".
std::string CsvField(std::string_view text);

}  // namespace kviro::cli
