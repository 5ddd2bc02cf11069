// The reports of `kviro test`: text for the terminal, JSON and CSV for other programs and
// spreadsheets.
#include <cstdio>

#include "cli/grading.h"
#include "cli/program_load.h"
#include "platform/cp865.h"

namespace kviro::cli {

namespace {

constexpr size_t kAssemblerLinesShown = 20;  // source errors shown in the text report

// Whether a case's inputs, outputs and verdict stay out of this report.
bool Concealed(const TestCase& c, const ReportOptions& options) {
  return c.hidden && options.forStudents;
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
  return present ? std::to_string(value) : "null";
}

// One case as a JSON object.
std::string JsonCase(const TestCase& c, const CaseResult& r, const ReportOptions& options) {
  const bool passed = r.verdict == Verdict::Passed;
  std::string out = "{\"line\":" + std::to_string(c.line) + ",\"hidden\":" + JsonBool(c.hidden);
  if (Concealed(c, options)) {
    return out + ",\"verdict\":" + (passed ? "\"passed\"" : "\"failed\"") +
           ",\"passed\":" + JsonBool(passed) + "}";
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
  return out + "]}";
}

// The line a case gets in the text report, or "" when it gets none.
std::string TextCase(const TestCase& c, const CaseResult& r, const ReportOptions& options) {
  const bool passed = r.verdict == Verdict::Passed;
  if (passed && !options.verbose) return "";
  const std::string line = "  linje " + std::to_string(c.line);
  if (Concealed(c, options)) {
    return line + ": " + (passed ? "bestået" : "fejlet") + " (skjult tilfælde)\n";
  }
  std::string notes;  // in brackets after the line number
  if (c.hidden) notes = "skjult";
  if (options.verbose) notes += (notes.empty() ? "" : ", ") + std::to_string(r.steps) + " skridt";
  const std::string text =
      line + (notes.empty() ? "" : " (" + notes + ")") + ": " + VerdictText(c, r);
  return Shown(text) + "\n";
}

}  // namespace

std::string JsonString(std::string_view text) {
  return Json(text);
}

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
    for (size_t k = 0; k < (c.valid ? c.length : 1); ++k) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(name[i + k]));
      out += escaped;
    }
    i += c.valid ? c.length : 1;
  }
  return out;
}

std::string CsvField(std::string_view text) {
  std::string out = "\"";
  // A spreadsheet evaluates a cell that starts so as a formula (OWASP's CSV injection advice).
  if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
                        text[0] == '\t' || text[0] == '\r')) {
    out += '\'';
  }
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

GradingTotals CountCases(const std::vector<ProgramReport>& reports, size_t caseCount) {
  GradingTotals totals;
  for (const ProgramReport& r : reports) {
    totals.passed += r.passed;
    totals.failed += static_cast<int>(caseCount) - r.passed;
  }
  return totals;
}

std::string TextReport(const std::vector<ProgramReport>& reports,
                       const std::vector<TestCase>& cases, const ReportOptions& options) {
  std::string out;
  const std::string total = std::to_string(cases.size());
  for (const ProgramReport& r : reports) {
    // A backslash of the name doubled, as in JSON and CSV: "a\\x09" is not a tab's "a\x09".
    const std::string name = ReportName(r.name);
    if (r.status != ProgramStatus::Graded) {
      out += name + ": 0 af " + total + " bestået (" + Shown(r.problem) + ")\n";
      for (size_t i = 0; i < r.assemblerErrors.size() && i < kAssemblerLinesShown; ++i) {
        out += "  " + Shown(r.assemblerErrors[i]) + "\n";
      }
      if (r.assemblerErrors.size() > kAssemblerLinesShown) {
        out += "  ... og " + std::to_string(r.assemblerErrors.size() - kAssemblerLinesShown) +
               " fejl mere\n";
      }
      continue;
    }
    out += name + ": " + std::to_string(r.passed) + " af " + total + " bestået\n";
    for (size_t i = 0; i < r.results.size(); ++i) out += TextCase(cases[i], r.results[i], options);
  }
  const GradingTotals totals = CountCases(reports, cases.size());
  out += std::to_string(totals.passed) + " bestået, " + std::to_string(totals.failed) + " fejlet\n";
  return out;
}

std::string JsonReport(const std::vector<ProgramReport>& reports,
                       const std::vector<TestCase>& cases, const ReportOptions& options,
                       std::string_view casesFile) {
  std::string out = "{\"cases_file\":" + Json(ReportName(casesFile)) +
                    ",\"for_students\":" + JsonBool(options.forStudents) + ",\"programs\":[";
  const std::string total = std::to_string(cases.size());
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
    out += "]}";
  }
  const GradingTotals totals = CountCases(reports, cases.size());
  out += "\n],\"passed\":" + std::to_string(totals.passed) +
         ",\"failed\":" + std::to_string(totals.failed) +
         ",\"total\":" + std::to_string(totals.passed + totals.failed) + "}\n";
  return out;
}

std::string CsvReport(const std::vector<ProgramReport>& reports, const std::vector<TestCase>& cases,
                      const ReportOptions& options) {
  // The byte order mark tells a spreadsheet that the text is UTF-8 (the Danish letters); the
  // header's names are text fields, quoted as every other.
  std::string out = "\xEF\xBB\xBF";
  for (const char* column : {"program", "passed", "failed", "total", "first_failed_line",
                             "first_failed_verdict", "first_failed_message"}) {
    if (out.size() > 3) out += ",";
    out += CsvField(column);
  }
  out += "\r\n";
  const std::string total = std::to_string(cases.size());
  for (const ProgramReport& r : reports) {
    out += CsvField(ReportName(r.name)) + "," + std::to_string(r.passed) + "," +
           std::to_string(static_cast<int>(cases.size()) - r.passed) + "," + total + ",";
    if (r.status != ProgramStatus::Graded) {
      std::string problem = r.problem;
      if (!r.assemblerErrors.empty()) problem += ": " + r.assemblerErrors[0];
      out += "," + CsvField(StatusCode(r.status)) + "," + CsvField(Shown(problem)) + "\r\n";
      continue;
    }
    size_t i = 0;
    while (i < r.results.size() && r.results[i].verdict == Verdict::Passed) ++i;
    if (i == r.results.size()) {
      out += ",,\r\n";
    } else if (Concealed(cases[i], options)) {
      out += std::to_string(cases[i].line) + "," + CsvField("failed") + "," +
             CsvField("skjult tilfælde") + "\r\n";
    } else {
      out += std::to_string(cases[i].line) + "," + CsvField(VerdictCode(r.results[i].verdict)) +
             "," + CsvField(Shown(VerdictText(cases[i], r.results[i]))) + "\r\n";
    }
  }
  return out;
}

}  // namespace kviro::cli
