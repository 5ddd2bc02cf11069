// The reports of `kviro test`: text for the terminal, JSON and CSV for other programs and
// spreadsheets.
#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "cli/grading.h"
#include "cli/program_load.h"
#include "core/assembler.h"
#include "core/texts.h"
#include "platform/cp865.h"

namespace kviro::cli {

namespace {

constexpr size_t kAssemblerLinesShown = 20;  // source errors shown in the text report
// A feedback file's first line, in the language it was written in.
constexpr char kFeedbackMark[] = N_("Tilbagemelding fra kviro test\n");

// Whether a case's inputs, outputs and verdict stay out of this report.
bool Concealed(const TestCase& c, const ReportOptions& options) {
  // Both conditions are needed: in a report that is not for students a hidden case keeps its
  // details and is merely marked as hidden.
  return c.hidden && options.forStudents;
}

// Whether a case file gives points other than 1 to some case (the text report then shows them).
bool UsesPoints(const std::vector<TestCase>& cases) {
  return std::any_of(cases.begin(), cases.end(), [](const TestCase& c) { return c.points != 1; });
}

// A case's line as the CSV table's header names it, in every language: "linje 3".
std::string ColumnLineName(int line) {
  return Fill("linje %1", {std::to_string(line)});
}

// A case's name as a report shows it: a hidden one's comment stays out of a report for students.
std::string CaseName(const TestCase& c, const ReportOptions& options) {
  // A case without a comment is named by its line in the language chosen now, whichever was
  // chosen when the case file was read (the page keeps the cases across a change).
  return Concealed(c, options) || !c.named ? CaseLineName(c.line) : c.name;
}

// A case's column in the CSV table: its comment, else its line as the Danish names it in every
// language, so that a script that reads the table by its header finds the same columns wherever
// the table was made (a header, as the fixed ones, is no text to translate).
std::string ColumnName(const TestCase& c, const ReportOptions& options) {
  if (c.named && !Concealed(c, options)) return c.name;
  return ColumnLineName(c.line);
}

// A hidden case's verdict in a report for students: "fejlet (skjult tilfælde)".
std::string ConcealedVerdict(bool passed) {
  return std::string(passed ? Tr("bestået") : Tr("fejlet")) + " (" + Tr("skjult tilfælde") + ")";
}

// How a report heads a case: "linje 3", or "linje 3 "to positive tal"" when it has a name.
std::string CaseTitle(const TestCase& c, const ReportOptions& options) {
  const std::string line = CaseLineName(c.line);
  const std::string name = CaseName(c, options);
  return name == line ? line : line + " \"" + VisibleText(name) + "\"";
}

// The points a case scored.
int CaseScore(const TestCase& c, const CaseResult& r) {
  return r.verdict == Verdict::Passed ? c.points : 0;
}

// The English code of a program's status for JSON and CSV.
const char* StatusCode(ProgramStatus status) {
  switch (status) {
    case ProgramStatus::Graded:
      return "graded";
    case ProgramStatus::Unreadable:
      return "unreadable";
    case ProgramStatus::NotAssembled:
      return "not-assembled";
    case ProgramStatus::NoPrograms:
      return "no-programs";
    case ProgramStatus::GradingFailed:
      return "grading-failed";
  }
  // Reached only by a value outside the enumerators. As the switch has no default, a compiler's
  // switch warning can point at an enumerator added without a code.
  return "";
}

// The English code of a program's kind for JSON.
const char* KindCode(ProgramKind kind) {
  switch (kind) {
    case ProgramKind::Program:
      return "program";
    case ProgramKind::Source:
      return "source";
    case ProgramKind::Folder:
      return "folder";
  }
  return "";
}

// A text as a JSON string. Bytes that are not UTF-8 become U+FFFD, so the report is always
// valid JSON; control characters of both halves are escaped, so none can act on a terminal.
std::string Json(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const Utf8Char u = DecodeUtf8(text, i);
      if (u.valid && u.ch < 0xA0) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(u.ch));
        out += escaped;
        i += u.length - 1;
      } else if (u.valid) {
        out.append(text.substr(i, u.length));
        i += u.length - 1;
      } else {
        // Only the one bad byte is consumed, so decoding resumes at the next byte and two stray
        // bytes in a row give two replacement characters.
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

// A flag as JSON.
const char* JsonBool(bool value) {
  return value ? "true" : "false";
}

// A number as JSON, or null when there is none.
std::string JsonNumberOr(bool present, long long value) {
  // The null keeps "does not apply" apart from a real 0. The caller evaluates the value either
  // way, so it must be readable even when it is not present.
  return present ? std::to_string(value) : "null";
}

// One case as a JSON object.
std::string JsonCase(const TestCase& c, const CaseResult& r, const ReportOptions& options) {
  const bool passed = r.verdict == Verdict::Passed;
  std::string out = "{\"line\":" + std::to_string(c.line) + ",\"hidden\":" + JsonBool(c.hidden);
  const std::string scored = ",\"name\":" + Json(Shown(CaseName(c, options))) +
                             ",\"points\":" + std::to_string(c.points) +
                             ",\"score\":" + std::to_string(CaseScore(c, r));
  if (Concealed(c, options)) {
    return out + ",\"verdict\":" + (passed ? "\"passed\"" : "\"failed\"") +
           ",\"passed\":" + JsonBool(passed) + scored + "}";
  }
  out += ",\"verdict\":" + Json(VerdictCode(r.verdict)) + ",\"passed\":" + JsonBool(passed) +
         ",\"message\":" + Json(Shown(VerdictText(c, r))) + ",\"inputs\":" + JsonArray(c.inputs) +
         ",\"expected\":" + JsonArray(c.expected) +
         ",\"expected_division\":" + JsonBool(c.divisionExpected) +
         ",\"actual\":" + JsonArray(r.actual) + ",\"actual_cut\":" + JsonBool(r.actualCut) +
         ",\"division\":" + JsonBool(r.division) + ",\"steps\":" + std::to_string(r.steps) +
         ",\"max_steps\":" + std::to_string(r.maxSteps) + ",\"loop\":" + JsonBool(r.loop) +
         ",\"loop_period\":" + JsonNumberOr(r.loop, static_cast<long long>(r.loopPeriod));
  const bool ranOut = r.verdict == Verdict::InputRanOut;
  out += ",\"input_at\":" + JsonNumberOr(ranOut, r.inputAt) +
         ",\"input_cell\":" + JsonNumberOr(ranOut, r.inputCell);
  out += ",\"set_a\":" + JsonNumberOr(c.setA, c.startA) + ",\"set_cells\":[";
  for (size_t i = 0; i < c.startCells.size(); ++i) {
    if (i > 0) out += ",";
    out += "{\"cell\":" + std::to_string(c.startCells[i].cell) +
           ",\"value\":" + std::to_string(c.startCells[i].value) + "}";
  }
  out += "],\"check_a\":";
  out += c.checkA ? "{\"expected\":" + std::to_string(c.endA) +
                        ",\"actual\":" + std::to_string(r.endA) + "}"
                  : "null";
  out += ",\"check_cells\":[";
  for (size_t i = 0; i < c.endCells.size(); ++i) {
    if (i > 0) out += ",";
    out += "{\"cell\":" + std::to_string(c.endCells[i].cell) +
           ",\"expected\":" + std::to_string(c.endCells[i].value) +
           ",\"actual\":" + std::to_string(r.endCells[i]) + "}";
  }
  return out + "]" + scored + "}";
}

// The line a case gets in the text report, or "" when it gets none.
std::string TextCase(const TestCase& c, const CaseResult& r, const ReportOptions& options,
                     bool points) {
  const bool passed = r.verdict == Verdict::Passed;
  if (passed && !options.verbose) return "";
  const std::string line = "  " + CaseTitle(c, options);
  const std::string scored = points
                                 ? Fill(TrN("%1 af %2 point", c.points),
                                        {std::to_string(CaseScore(c, r)), std::to_string(c.points)})
                                 : "";
  if (Concealed(c, options)) {
    const std::string note =
        points ? Fill(Tr("skjult tilfælde, %1"), {scored}) : std::string(Tr("skjult tilfælde"));
    return Shown(line + ": " + (passed ? Tr("bestået") : Tr("fejlet")) + " (" + note + ")") + "\n";
  }
  std::string notes;  // in brackets after the line number
  if (c.hidden) notes = Tr("skjult");
  if (points) notes += (notes.empty() ? "" : ", ") + scored;
  if (options.verbose) {
    notes +=
        (notes.empty() ? "" : ", ") + Fill(TrN("%1 skridt", r.steps), {std::to_string(r.steps)});
  }
  const std::string text =
      line + (notes.empty() ? "" : " (" + notes + ")") + ": " + VerdictText(c, r);
  return Shown(text) + "\n";
}

}  // namespace

std::string JsonString(std::string_view text) {
  return Json(text);
}

// Makes a name printable while different names stay different: printable UTF-8 is kept, a
// backslash is doubled, and the bytes of control characters and of invalid UTF-8 become \xNN. The
// loop header has no increment, so each branch must move the index itself.
std::string ReportName(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size();) {
    const Utf8Char c = DecodeUtf8(name, i);
    const bool control = c.ch < 0x20 || (c.ch >= 0x7F && c.ch < 0xA0);
    if (c.valid && !control) {
      if (c.ch == '\\') out += '\\';
      out.append(name.substr(i, c.length));
      i += c.length;
      continue;
    }
    // A valid control character is escaped byte by byte, C2 85 as \xc2\x85; of an invalid sequence
    // just one byte is taken, and decoding tries again after it.
    for (size_t k = 0; k < (c.valid ? c.length : 1); ++k) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(name[i + k]));
      out += escaped;
    }
    i += c.valid ? c.length : 1;
  }
  return out;
}

std::string ShownName(std::string_view name) {
  return VisibleText(ReportName(name));
}

// Always quotes the field, so commas and line breaks in the text need no treatment of their own.
// The numbers in CsvReport do not go through here and stay unquoted.
std::string CsvField(std::string_view text) {
  std::string out = "\"";
  // A spreadsheet evaluates a cell that starts so as a formula (OWASP's CSV injection advice).
  if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
                        text[0] == '\t' || text[0] == '\r')) {
    // The apostrophe becomes part of the field: -x is written as "'-x", and a program reading the
    // table sees it too.
    out += '\'';
  }
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Failures are what is missing from the case count, not a count of failed results, so a program
// that never ran fails every case. With 6 cases, one program passing 5 and an unreadable one
// passing 0 give 5 passed and 7 failed.
GradingTotals CountCases(const std::vector<ProgramReport>& reports, size_t caseCount) {
  GradingTotals totals;
  for (const ProgramReport& r : reports) {
    totals.passed += r.passed;
    totals.failed += static_cast<int>(caseCount) - r.passed;
  }
  return totals;
}

std::string TextReport(const std::vector<ProgramReport>& reports,
                       const std::vector<TestCase>& cases, const ReportOptions& options,
                       const std::vector<std::string>& skipped) {
  std::string out;
  const std::string total = std::to_string(cases.size());
  const bool points = UsesPoints(cases);
  const std::string most = std::to_string(MaxScore(cases));
  for (const ProgramReport& r : reports) {
    // A backslash of the name doubled, as in JSON and CSV: "a\\x09" is not a tab's "a\x09".
    const std::string name = ShownName(r.name);
    const std::string score = points ? ", " + Fill(TrN("%1 af %2 point", MaxScore(cases)),
                                                   {std::to_string(r.score), most})
                                     : "";
    if (r.status != ProgramStatus::Graded) {
      out += name + ": " + Fill(Tr("%1 af %2 bestået"), {"0", total}) + score + " (" +
             Shown(r.problem) + ")\n";
      for (size_t i = 0; i < r.assemblerErrors.size() && i < kAssemblerLinesShown; ++i) {
        out += "  " + Shown(r.assemblerErrors[i]) + "\n";
      }
      if (r.assemblerErrors.size() > kAssemblerLinesShown) {
        out += "  " +
               Fill(TrN("... og %1 fejl mere", r.assemblerErrors.size() - kAssemblerLinesShown),
                    {std::to_string(r.assemblerErrors.size() - kAssemblerLinesShown)}) +
               "\n";
      }
      continue;
    }
    out += name + ": " + Fill(Tr("%1 af %2 bestået"), {std::to_string(r.passed), total}) + score +
           "\n";
    for (const std::string& w : r.assemblerWarnings) out += "  " + Shown(w) + "\n";
    for (size_t i = 0; i < r.results.size(); ++i) {
      out += TextCase(cases[i], r.results[i], options, points);
    }
  }
  for (const std::string& name : skipped) {
    out += ShownName(name) + ": " +
           Tr("sprunget over (hverken programfil *.KVR eller kilde *.kvs)") + "\n";
  }
  const GradingTotals totals = CountCases(reports, cases.size());
  out += Fill(Tr("%1 bestået, %2 fejlet"),
              {std::to_string(totals.passed), std::to_string(totals.failed)}) +
         "\n";
  return out;
}

std::string JsonReport(const std::vector<ProgramReport>& reports,
                       const std::vector<TestCase>& cases, const ReportOptions& options,
                       std::string_view casesFile, const std::vector<std::string>& skipped) {
  std::string out = "{\"cases_file\":" + Json(ReportName(casesFile)) +
                    ",\"for_students\":" + JsonBool(options.forStudents) + ",\"programs\":[";
  const std::string total = std::to_string(cases.size());
  const std::string most = std::to_string(MaxScore(cases));
  for (size_t p = 0; p < reports.size(); ++p) {
    const ProgramReport& r = reports[p];
    if (p > 0) out += ",";
    out += "\n{\"program\":" + Json(ReportName(r.name)) + ",\"kind\":" + Json(KindCode(r.kind)) +
           ",\"status\":" + Json(StatusCode(r.status)) +
           ",\"error\":" + (r.status == ProgramStatus::Graded ? "null" : Json(Shown(r.problem))) +
           ",\"assembler_errors\":[";
    for (size_t i = 0; i < r.assemblerErrors.size(); ++i) {
      if (i > 0) out += ",";
      out += Json(Shown(r.assemblerErrors[i]));
    }
    out += "],\"passed\":" + std::to_string(r.passed) +
           ",\"failed\":" + std::to_string(static_cast<int>(cases.size()) - r.passed) +
           ",\"total\":" + total + ",\"cases\":[";
    for (size_t i = 0; i < r.results.size(); ++i) {
      out += i > 0 ? ",\n " : "\n ";
      out += JsonCase(cases[i], r.results[i], options);
    }
    out += "],\"student\":" + Json(ReportName(StudentName(r.name))) +
           ",\"score\":" + std::to_string(r.score) + ",\"max_score\":" + most + ",\"warnings\":[";
    for (size_t i = 0; i < r.assemblerWarnings.size(); ++i) {
      if (i > 0) out += ",";
      out += Json(Shown(r.assemblerWarnings[i]));
    }
    out += "]}";
  }
  const GradingTotals totals = CountCases(reports, cases.size());
  out += "\n],\"passed\":" + std::to_string(totals.passed) +
         ",\"failed\":" + std::to_string(totals.failed) +
         ",\"total\":" + std::to_string(totals.passed + totals.failed) + ",\"skipped\":[";
  for (size_t i = 0; i < skipped.size(); ++i) {
    if (i > 0) out += ",";
    out += Json(ReportName(skipped[i]));
  }
  out += "]}\n";
  return out;
}

std::string CsvReport(const std::vector<ProgramReport>& reports, const std::vector<TestCase>& cases,
                      const ReportOptions& options) {
  // The byte order mark tells a spreadsheet that the text is UTF-8 (the Danish letters); the
  // header's names are text fields, quoted as every other.
  std::string out = "\xEF\xBB\xBF";
  std::vector<std::string> columns = {"student",
                                      "program",
                                      "score",
                                      "max_score",
                                      "passed",
                                      "failed",
                                      "total",
                                      "first_failed_line",
                                      "first_failed_verdict",
                                      "first_failed_message"};
  const size_t fixed = columns.size();
  for (const TestCase& c : cases) columns.push_back(Shown(VisibleText(ColumnName(c, options))));
  // A case's column is named for it; names that two columns would share get the case's line,
  // again until no two are alike ("x" twice beside a case named "x (linje 2)").
  for (bool shared = true; shared;) {
    shared = false;
    std::unordered_map<std::string, int> uses;
    for (const std::string& name : columns) ++uses[name];
    for (size_t i = fixed; i < columns.size(); ++i) {
      if (uses[columns[i]] > 1) {
        columns[i] += " (" + ColumnLineName(cases[i - fixed].line) + ")";
        shared = true;
      }
    }
  }
  for (size_t i = 0; i < columns.size(); ++i) out += (i > 0 ? "," : "") + CsvField(columns[i]);
  out += "\r\n";
  const std::string total = std::to_string(cases.size());
  const std::string most = std::to_string(MaxScore(cases));
  for (const ProgramReport& r : reports) {
    out += CsvField(ShownName(StudentName(r.name))) + "," + CsvField(ShownName(r.name)) + "," +
           std::to_string(r.score) + "," + most + "," + std::to_string(r.passed) + "," +
           std::to_string(static_cast<int>(cases.size()) - r.passed) + "," + total + ",";
    if (r.status != ProgramStatus::Graded) {
      std::string problem = r.problem;
      if (!r.assemblerErrors.empty()) problem += ": " + r.assemblerErrors[0];
      out += "," + CsvField(StatusCode(r.status)) + "," + CsvField(Shown(problem));
      // No case was run: each case's column holds why.
      for (size_t i = 0; i < cases.size(); ++i) out += "," + CsvField(StatusCode(r.status));
      out += "\r\n";
      continue;
    }
    size_t i = 0;
    while (i < r.results.size() && r.results[i].verdict == Verdict::Passed) ++i;
    if (i == r.results.size()) {
      out += ",,";
    } else if (Concealed(cases[i], options)) {
      out += std::to_string(cases[i].line) + "," + CsvField("failed") + "," +
             CsvField(Tr("skjult tilfælde"));
    } else {
      out += std::to_string(cases[i].line) + "," + CsvField(VerdictCode(r.results[i].verdict)) +
             "," + CsvField(Shown(VerdictText(cases[i], r.results[i])));
    }
    for (size_t k = 0; k < r.results.size(); ++k) {
      const bool passed = r.results[k].verdict == Verdict::Passed;
      out += "," + CsvField(Concealed(cases[k], options) ? (passed ? "passed" : "failed")
                                                         : VerdictCode(r.results[k].verdict));
    }
    out += "\r\n";
  }
  return out;
}

std::string FeedbackReport(const ProgramReport& report, const std::vector<TestCase>& cases) {
  ReportOptions options;
  options.forStudents = true;
  options.verbose = true;
  return Tr(kFeedbackMark) + TextReport({report}, cases, options);
}

bool IsFeedbackReport(std::string_view text) {
  // One written in any language, whichever is chosen now.
  for (const std::string_view mark : TextInEveryLanguage(kFeedbackMark)) {
    if (text.starts_with(mark)) return true;
  }
  return false;
}

std::string GradescopeReport(const ProgramReport& report, const std::vector<TestCase>& cases) {
  // Gradescope shows a test to the student with its name and output; a hidden case shows its
  // score and nothing else.
  ReportOptions options;
  options.forStudents = true;
  const bool graded = report.status == ProgramStatus::Graded;
  std::string summary = Shown(
      ShownName(report.name) + ": " +
      Fill(Tr("%1 af %2 bestået"), {std::to_string(report.passed), std::to_string(cases.size())}) +
      (graded ? "" : " (" + report.problem + ")"));
  for (size_t i = 0; i < report.assemblerErrors.size() && i < kAssemblerLinesShown; ++i) {
    summary += "\n" + Shown(report.assemblerErrors[i]);
  }
  for (const std::string& w : report.assemblerWarnings) summary += "\n" + Shown(w);
  std::string out = "{\"score\":" + std::to_string(report.score) + ",\"output\":" + Json(summary) +
                    ",\"tests\":[";
  for (size_t i = 0; i < cases.size(); ++i) {
    const TestCase& c = cases[i];
    const bool passed = graded && report.results[i].verdict == Verdict::Passed;
    std::string output;
    if (!graded) {
      output = report.problem;
    } else if (Concealed(c, options)) {
      output = ConcealedVerdict(passed);
    } else {
      output = VerdictText(c, report.results[i]);
    }
    out += std::string(i > 0 ? "," : "") + "\n{\"name\":" + Json(Shown(CaseTitle(c, options))) +
           ",\"score\":" + std::to_string(passed ? c.points : 0) +
           ",\"max_score\":" + std::to_string(c.points) +
           ",\"status\":" + (passed ? "\"passed\"" : "\"failed\"") +
           ",\"output\":" + Json(Shown(output)) + ",\"visibility\":\"visible\"}";
  }
  return out + "\n]}\n";
}

namespace {

// A text as XML character data or an attribute value: the five special characters as
// entities, and the two code points XML does not allow (U+FFFE, U+FFFF) as <U+XXXX>. The text
// comes through Shown, so no control character and no byte that is not UTF-8 is left in it.
std::string Xml(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '\'') {
      out += "&apos;";
    } else if (text.substr(i).starts_with("\xEF\xBF\xBE") ||
               text.substr(i).starts_with("\xEF\xBF\xBF")) {
      out += text[i + 2] == '\xBE' ? "&lt;U+FFFE&gt;" : "&lt;U+FFFF&gt;";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string JunitReport(const std::vector<ProgramReport>& reports,
                        const std::vector<TestCase>& cases, const ReportOptions& options) {
  const GradingTotals totals = CountCases(reports, cases.size());
  int errors = 0;
  for (const ProgramReport& r : reports) {
    if (r.status != ProgramStatus::Graded) errors += static_cast<int>(cases.size());
  }
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"kviro test\" tests=\"" +
      std::to_string(totals.passed + totals.failed) + "\" failures=\"" +
      std::to_string(totals.failed - errors) + "\" errors=\"" + std::to_string(errors) +
      "\" time=\"0\">\n";
  const std::string most = std::to_string(MaxScore(cases));
  for (size_t p = 0; p < reports.size(); ++p) {
    const ProgramReport& r = reports[p];
    const bool graded = r.status == ProgramStatus::Graded;
    const int failed = static_cast<int>(cases.size()) - r.passed;
    const std::string student = Xml(Shown(ShownName(StudentName(r.name))));
    out += "  <testsuite name=\"" + Xml(Shown(ShownName(r.name))) + "\" id=\"" + std::to_string(p) +
           "\" tests=\"" + std::to_string(cases.size()) + "\" failures=\"" +
           std::to_string(graded ? failed : 0) + "\" errors=\"" +
           std::to_string(graded ? 0 : failed) + "\" skipped=\"0\" time=\"0\">\n" +
           "    <properties>\n      <property name=\"score\" value=\"" + std::to_string(r.score) +
           "\"/>\n      <property name=\"max_score\" value=\"" + most + "\"/>\n" +
           "      <property name=\"status\" value=\"" + StatusCode(r.status) +
           "\"/>\n    </properties>\n";
    for (size_t i = 0; i < cases.size(); ++i) {
      const TestCase& c = cases[i];
      out += "    <testcase name=\"" + Xml(Shown(CaseTitle(c, options))) + "\" classname=\"" +
             student + "\" time=\"0\"";
      if (!graded) {
        out += ">\n      <error message=\"" + Xml(Shown(r.problem)) + "\" type=\"" +
               StatusCode(r.status) + "\"/>\n    </testcase>\n";
        continue;
      }
      const CaseResult& result = r.results[i];
      if (result.verdict == Verdict::Passed) {
        out += "/>\n";
        continue;
      }
      const bool concealed = Concealed(c, options);
      const std::string message =
          Xml(Shown(concealed ? ConcealedVerdict(false) : VerdictText(c, result)));
      out += ">\n      <failure message=\"" + message + "\" type=\"" +
             (concealed ? "failed" : VerdictCode(result.verdict)) + "\">" + message +
             "</failure>\n    </testcase>\n";
    }
    std::string lines;
    for (const std::string& e : r.assemblerErrors) lines += Xml(Shown(e)) + "\n";
    for (const std::string& w : r.assemblerWarnings) lines += Xml(Shown(w)) + "\n";
    out += "    <system-out>" + lines + "</system-out>\n    <system-err></system-err>\n";
    out += "  </testsuite>\n";
  }
  return out + "</testsuites>\n";
}

}  // namespace kviro::cli
