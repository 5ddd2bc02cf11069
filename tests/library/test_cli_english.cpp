// The command line in English: the reports of `kviro test` for a small class (text, CSV and
// JSON, where only the texts may change), the messages of run, test, asm and dis, and the
// trace, whose columns stay where the Danish has them.
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli_helpers.h"
#include "kept_environment.h"

namespace kviro::test {
namespace {

// Reads two numbers into the cells 10 and 11, adds them and prints the sum from cell 12. The seven
// instructions each run once, which gives the "7 steps" in the reports, and the second IND stands
// in cell 1, the cell named when input runs out.
const char* const kSum = "IND 10\nIND 11\nHENT 10\nADD 11\nGEM 12\nUD 12\nSTOP\n";
// Multiplies instead of adding: right for 2 2 only.
const char* const kTimes = "IND 10\nIND 11\nHENT 10\nMULT 11\nGEM 12\nUD 12\nSTOP\n";
const char* const kCases =
    "3 4 -> 7  # two positive\n"
    "points 2\n"
    "2 2 -> 4\n"
    "1 -> 2\n"
    "hidden 5 5 -> 10 # secret\n";

// Runs kviro with KVIRO_LANG set to a language, as a user who chose it does.
class CliEnglish : public CliTest {
 protected:
  // The base class goes first, so that its fixture is ready before files are written. The source
  // bad.kvs uses a label that is not defined and so can never be assembled; the reports then need
  // a text for that as well.
  void SetUp() override {
    CliTest::SetUp();
    Program("sum.KVR", kSum);
    Program("times.KVR", kTimes);
    Write("bad.kvs", "HENT x\nSTOP\n");
    Write("c.cases", kCases);
  }
  Ran In(const char* language, const std::string& args, const std::string& input = "") const {
    // This changes the environment of the test process, which the started program inherits. The 1
    // replaces a value set before. The language stays set after the call, so each run in these
    // tests names its own.
    setenv("KVIRO_LANG", language, 1);
    return Kviro(args, input);
  }

  // Google Test builds a new fixture for each test, so this member exists before the first call of
  // In and until the test is over, and spans every change made to the variable.
  const KeptEnvironment kept_{std::vector<std::string>{"KVIRO_LANG"}};
};

// The fields of one CSV line, quotes taken off ("" inside a field is one ").
std::vector<std::string> CsvFields(const std::string& line) {
  // There is one field from the start, so an empty line gives one empty field and a comma at the
  // end gives an empty last field. The line must be a whole record: a line break inside quotes
  // would already have been cut by Lines.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // The doubled quote must be tried before the single one, which would otherwise end the field.
    // For example, "a ""b"", c",d gives the two fields a "b", c and d.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      // Steps over the second quote of the pair, which would otherwise be read as the end of the
      // field.
      ++i;
    } else if (c == '"') {
      // A quote standing alone only switches the state and is not kept. While it is on, a comma is
      // text and not a border between fields.
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else if (c != '\r') {
      // Lines cuts at the line feed only, so the carriage return of a CSV line is still there and
      // is dropped here.
      fields.back() += c;
    }
  }
  return fields;
}

// The lines of a text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A line feed at the end does not give an extra empty line: "a\nb\n" gives two lines, and an
  // empty text gives none. The counts of lines in the tests rest on this.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(CliEnglish, TheTextReportOfASmallClass) {
  const Ran ran = In("en", "test c.cases sum.KVR times.KVR bad.kvs");
  EXPECT_EQ(ran.status, 1);
  // The programs come in the order of the command line. A source that cannot be assembled counts
  // as failed in all its cases, so the last line has 3 + 1 + 0 passed and 1 + 3 + 4 failed.
  EXPECT_EQ(ran.out,
            "sum.KVR: 3 of 4 passed, 5 of 7 points\n"
            "  line 4 (0 of 2 points): input ran out at IND 11 in cell 1 (after 1 number)\n"
            "times.KVR: 1 of 4 passed, 2 of 7 points\n"
            "  line 1 \"two positive\" (0 of 1 point): wrong output: expected 7, got 12\n"
            "  line 4 (0 of 2 points): input ran out at IND 11 in cell 1 (after 1 number)\n"
            "  line 5 \"secret\" (hidden, 0 of 2 points): wrong output: expected 10, got 25\n"
            "bad.kvs: 0 of 4 passed, 0 of 7 points (the source cannot be assembled)\n"
            "  bad.kvs:1:6: undefined label \"x\"\n"
            "4 passed, 8 failed\n");
  EXPECT_EQ(ran.err, "");
  const Ran students = In("en", "test --for-students --verbose c.cases times.KVR");
  EXPECT_EQ(students.out,
            "times.KVR: 1 of 4 passed, 2 of 7 points\n"
            "  line 1 \"two positive\" (0 of 1 point, 7 steps): wrong output: expected 7, got 12\n"
            "  line 3 (2 of 2 points, 7 steps): passed\n"
            "  line 4 (0 of 2 points, 2 steps): input ran out at IND 11 in cell 1 (after 1 "
            "number)\n"
            "  line 5: failed (hidden case, 0 of 2 points)\n"
            "1 passed, 3 failed\n");
  // The exit status is the Danish one.
  EXPECT_EQ(In("da", "test c.cases sum.KVR times.KVR bad.kvs").status, ran.status);
}

TEST_F(CliEnglish, TheCsvTableKeepsItsHeaderAndCodesAndChangesOnlyItsTexts) {
  const std::string args = "test c.cases sum.KVR times.KVR bad.kvs --csv -";
  const std::vector<std::string> english = Lines(In("en", args).out);
  const std::vector<std::string> danish = Lines(In("da", args).out);
  // The header and one row for each of the three programs. The assertion must hold before the rows
  // are read by index below.
  ASSERT_EQ(english.size(), 4u);
  ASSERT_EQ(danish.size(), english.size());
  const std::vector<std::string> header = CsvFields(english[0]);
  // The byte order mark is part of the first field, as CsvFields leaves it there. Ten fixed
  // columns are followed by one for each case; a case without a name is called by its line, with
  // the Danish word in either language.
  EXPECT_EQ(header, (std::vector<std::string>{"\xEF\xBB\xBF"
                                              "student",
                                              "program", "score", "max_score", "passed", "failed",
                                              "total", "first_failed_line", "first_failed_verdict",
                                              "first_failed_message", "two positive", "linje 3",
                                              "linje 4", "secret"}));
  // The whole header is the Danish one: a script that picks the columns by their names reads
  // a table made under any language (an English locale on the machine chooses English).
  EXPECT_EQ(header, CsvFields(danish[0]));
  const size_t message = 9;  // first_failed_message
  // The header was compared above, so the rows start at 1. In every column but the message the two
  // languages must agree.
  for (size_t row = 1; row < english.size(); ++row) {
    const std::vector<std::string> en = CsvFields(english[row]);
    const std::vector<std::string> da = CsvFields(danish[row]);
    // Both rows are read with the same index below, so their lengths have to agree first.
    ASSERT_EQ(en.size(), da.size()) << english[row];
    for (size_t i = 0; i < en.size(); ++i) {
      if (i != message) {
        EXPECT_EQ(en[i], da[i]) << english[row] << "\n" << danish[row];
      }
    }
  }
  EXPECT_EQ(CsvFields(english[1])[message], "input ran out at IND 11 in cell 1 (after 1 number)");
  EXPECT_EQ(CsvFields(english[2])[message], "wrong output: expected 7, got 12");
  // For a source that cannot be assembled, the message joins the reason and the assembler's error,
  // with its place in the source.
  EXPECT_EQ(CsvFields(english[3])[message],
            "the source cannot be assembled: bad.kvs:1:6: undefined label \"x\"");
}

TEST_F(CliEnglish, TheCsvColumnsOfCasesAreNamedAsInDanishAndTheTextReportTranslatesThem) {
  // Two cases share a name and one has none; a report for students names a hidden case by its
  // line alone.
  Write("twice.cases",
        "1 2 -> 3 # x\n"
        "2 2 -> 4 # x\n"
        "3 3 -> 6\n"
        "hidden 4 4 -> 8 # secret\n");
  // The table goes to standard output, where In picks it up.
  const std::string args = "test twice.cases sum.KVR --csv - --for-students";
  const std::vector<std::string> english = Lines(In("en", args).out);
  const std::vector<std::string> danish = Lines(In("da", args).out);
  ASSERT_FALSE(english.empty());
  ASSERT_FALSE(danish.empty());
  const std::vector<std::string> header = CsvFields(english[0]);
  // Ten fixed columns and four cases. The assertion also guards the step to column 10 in the next
  // statement.
  ASSERT_EQ(header.size(), 14u) << english[0];
  // The name x is used twice, so each gets its line added to tell the columns apart. The hidden
  // case appears as its line only, and its name does not reach the table.
  EXPECT_EQ(std::vector<std::string>(header.begin() + 10, header.end()),
            (std::vector<std::string>{"x (linje 1)", "x (linje 2)", "linje 3", "linje 4"}));
  EXPECT_EQ(header, CsvFields(danish[0]));
  // The text report beside it speaks English.
  EXPECT_EQ(In("en", "test twice.cases times.KVR --verbose --for-students").out,
            "times.KVR: 1 of 4 passed\n"
            "  line 1 \"x\" (7 steps): wrong output: expected 3, got 2\n"
            "  line 2 \"x\" (7 steps): passed\n"
            "  line 3 (7 steps): wrong output: expected 6, got 9\n"
            "  line 4: failed (hidden case)\n"
            "1 passed, 3 failed\n");
}

// A JSON report with the texts of its messages, names and errors left out.
std::string WithoutTexts(const std::string& json) {
  // The second alternative takes a backslash together with the character after it, so an escaped
  // quote does not end the text too early. The raw string needs the delimiter re, because the
  // pattern itself holds a closing parenthesis followed by a quote.
  static const std::regex text(R"re("(message|name|error)":"(?:[^"\\]|\\.)*")re");
  // The list is taken up to the first closing bracket, so this holds only as long as no error text
  // contains one.
  static const std::regex lines(R"re("assembler_errors":\[[^\]]*\])re");
  // The key is put back through $1 and only its value is replaced. Fields such as verdict and
  // status are not matched and stay to be compared.
  return std::regex_replace(std::regex_replace(json, text, "\"$1\":TEXT"), lines,
                            "\"assembler_errors\":TEXT");
}

TEST_F(CliEnglish, TheJsonReportKeepsItsFieldsAndCodesAndChangesOnlyItsTexts) {
  const std::string args = "test c.cases sum.KVR times.KVR bad.kvs --json";
  const std::string english = In("en", args).out;
  const std::string danish = In("da", args).out;
  // With the texts gone, the rest must be equal character by character: the fields, their order,
  // the numbers and the codes.
  EXPECT_EQ(WithoutTexts(english), WithoutTexts(danish));
  for (const char* text : {
           "\"message\":\"wrong output: expected 7, got 12\"",
           "\"message\":\"input ran out at IND 11 in cell 1 (after 1 number)\"",
           "\"name\":\"line 3\"",
           "\"error\":\"the source cannot be assembled\"",
           "\"assembler_errors\":[\"bad.kvs:1:6: undefined label \\\"x\\\"\"]",
           "\"verdict\":\"wrong-output\"",
           "\"status\":\"not-assembled\"",
       }) {
    EXPECT_NE(english.find(text), std::string::npos) << text << "\n" << english;
  }
}

TEST_F(CliEnglish, FeedbackWrittenInOneLanguageIsReplacedInTheOther) {
  // The feedback file takes the name of the program with the extension .txt.
  const std::filesystem::path feedback = dir_ / "fb" / "sum.txt";
  EXPECT_EQ(In("en", "test c.cases sum.KVR --feedback fb").err, "");
  EXPECT_EQ(ReadAll(feedback).rfind("Feedback from kviro test\nsum.KVR: 3 of 4 passed", 0), 0u)
      << ReadAll(feedback);
  // The file now begins with the English heading, and the Danish run must still know it as
  // feedback and replace it without a message. The run after this one tries the other direction.
  EXPECT_EQ(In("da", "test c.cases sum.KVR --feedback fb").err, "");
  EXPECT_EQ(ReadAll(feedback).rfind("Tilbagemelding fra kviro test\nsum.KVR: 3 af 4 bestået", 0),
            0u)
      << ReadAll(feedback);
  EXPECT_EQ(In("en", "test c.cases sum.KVR --feedback fb").err, "");
  EXPECT_EQ(ReadAll(feedback).rfind("Feedback from kviro test\n", 0), 0u) << ReadAll(feedback);
  // A file that is not feedback stays, in either language.
  Write("fb/sum.txt", "Feedback from someone else\n");
  // The text begins with the same two words as the English heading, so these words alone must not
  // be enough for a file to be overwritten.
  EXPECT_EQ(In("en", "test c.cases sum.KVR --feedback fb").err,
            "kviro test: fb/sum.txt: exists and is not a feedback file; not overwritten\n");
  EXPECT_EQ(ReadAll(feedback), "Feedback from someone else\n");
}

TEST_F(CliEnglish, MessagesOfTheSubcommands) {
  // The instruction in cell 0 jumps to itself and changes nothing else, so the same state is back
  // after 1 step, as the message says.
  Program("LOOP.KVR", "HOP 0\n");
  Write("broken.cases", "3 x -> 7\n1 2\n");
  struct Case {
    std::string args;
    std::string input;
    int status;
    std::string err;  // standard error, whole
  };
  // The statuses tell the outcomes apart: 2 for an unusable command line, input number or case
  // file, 1 for a program, source or folder that cannot be used, 4 when input runs out and 5 when
  // the limit on steps is reached.
  const std::vector<Case> cases = {
      {"run", "", 2, "kviro run: PROGRAM is missing\nSee: kviro help run\n"},
      {"run sum.KVR --input 1,x", "", 2,
       "kviro run: --input: \"x\" is not a whole number -9999..9999\nSee: kviro help run\n"},
      {"run sum.KVR --input 1,,2", "", 2,
       "kviro run: --input: \"\" is not a whole number -9999..9999 (a number is missing at a "
       "comma)\nSee: kviro help run\n"},
      {"run sum.KVR --max-steps x", "", 2,
       "kviro run: --max-steps: \"x\" is not a number of steps (0 or more)\n"
       "See: kviro help run\n"},
      {"run sum.KVR --input 1,2", "", 0, ""},
      {"run sum.KVR --input 1", "", 4,
       "kviro run: input ran out at IND 11 in cell 1 (after 1 number)\n"},
      {"run sum.KVR", "4\nfour\n", 2,
       "kviro run: input \"four\" is not a whole number -9999..9999\n"},
      {"run LOOP.KVR --max-steps 100", "", 5,
       "kviro run: stopped after 100 steps (--max-steps); the program is in a loop (the same "
       "state again after 1 step)\n"},
      {"run nope.KVR", "", 1, "kviro run: nope.KVR: the file does not exist\n"},
      {"run -", "KVIRO\r\n", 1,
       "kviro run: -: data not usable: the first line is not \"KVIRO DECIMAL\"\n"},
      {"run bad.kvs", "", 1,
       "bad.kvs:1:6: undefined label \"x\"\nkviro run: 1 error in bad.kvs; nothing run\n"},
      {"asm bad.kvs", "", 1,
       "bad.kvs:1:6: undefined label \"x\"\nkviro asm: 1 error; nothing written\n"},
      {"asm", "", 2, "kviro asm: SOURCE is missing\nSee: kviro help asm\n"},
      {"test c.cases", "", 2,
       "kviro test: at least one PROGRAM is missing\nSee: kviro help test\n"},
      {"test --jobs 0 c.cases sum.KVR", "", 2,
       "kviro test: --jobs: \"0\" is not a number 1..1024\nSee: kviro help test\n"},
      {"test broken.cases sum.KVR", "", 2,
       "broken.cases:1:3: input \"x\" is not a whole number -9999..9999\n"
       "broken.cases:2:1: \"->\" missing between input and output\n"},
      {"dis nope.KVR", "", 1, "kviro dis: nope.KVR: the file does not exist\n"},
      {"test c.cases sum.KVR --feedback sum.KVR", "", 1,
       "kviro test: sum.KVR: is not a folder; no feedback written\n"},
  };
  for (const Case& c : cases) {
    const Ran ran = In("en", c.args, c.input);
    EXPECT_EQ(ran.err, c.err) << c.args;
    EXPECT_EQ(ran.status, c.status) << c.args;
    // The Danish run is held to the status alone; its texts are not compared here.
    EXPECT_EQ(In("da", c.args, c.input).status, c.status) << c.args;
  }
}

// The Danish words and letters of a text, which an English message may not hold: the
// mnemonics and "DIVISION MED 0" are the machine's own and written in capitals.
std::vector<std::string> DanishIn(const std::string& text) {
  // The expression works on bytes, so the class in brackets matches a single byte of the UTF-8
  // letters and not a whole letter; é, which also begins with C3, would be found too. The words
  // match whole and with the case as written. Add no word that is also English, such as "for", or
  // correct messages will be reported.
  static const std::regex danish(
      "[\xC3\xA6\xC3\xB8\xC3\xA5\xC3\x86\xC3\x98\xC3\x85]|\\b(ikke|mangler|fejl|filen|skridt|"
      "celle|cellen|linje|efter|kan|skal|tal|intet|ingen|kilde|kilden|mappen|ukendt|kun|"
      "advarsel|stoppet|stor|gives|til|fra|uden|eller|som|det|den|ventede|fik|slap|sprunget|og|af|"
      "er|"
      "ved|programmet|tilvalg|sporfilen|standardinddata|standarduddata|tilbagemelding|"
      "tilbagemeldingerne|etiket|etiketten|hverken|adresse|allerede|skjult|tilfælde|"
      "testtilfælde|underkommando|sprog|sprogene|Se|Brug|Tilbagemelding)\\b");
  std::vector<std::string> found;
  // The iterator refers to the expression and to the text, so both must outlive the loop. The one
  // built without arguments marks the end.
  for (std::sregex_iterator i(text.begin(), text.end(), danish), end; i != end; ++i) {
    found.push_back(i->str());
  }
  return found;
}

TEST_F(CliEnglish, NoDanishOnAnyPathAndTheDanishExitStatus) {
  Program("loop.KVR", "HOP 0\n");
  Write("garbage.KVR", "KVIRO\nnot a program\n");
  // No STOP stands before the data, so the 5 in cell 1 is carried out as TOM 5 before STOP is
  // reached. The run ends with status 0, and the trace has something to remark on.
  Write("data.kvs", "HENT value\nvalue: 5\nSTOP\n");
  // The run starts at cell 0, where memory is all zeros, that is, TOM. The 150 steps allowed are
  // more than the 100 cells, so it goes on past cell 99 and is stopped only by the limit.
  Write("wrap.kvs", "@ 98\nTOM\nTOM\n");
  // Divides by a cell that holds 0, which gives the run status 3.
  Write("zero.kvs", "HENT z\nDIV z\nSTOP\nz: 0\n");
  // Collects many kinds of source errors in one file: an unknown instruction, an undefined label,
  // a value and an address out of range, P and A set twice, a word too many, and a cell and a
  // label used twice.
  Write("fault.kvs",
        "x: HENT y\nFOO 3\nHOP nowhere\n99999\n@ 200\nP=1\nP=2\nA=1\nA=2\nHENT 5 6\n@ 0\nx: 1\n");
  std::string many;
  for (int i = 0; i < 30; ++i) many += "FOO" + std::to_string(i) + " 1\n";
  Write("many.kvs", many);
  // The byte E6 is æ in Latin-1, but followed by a colon it is not valid UTF-8.
  Write("latin.kvs", "HENT 5\nl\xE6: STOP\n");
  // FF FE is the byte order mark of UTF-16, and H with a zero byte is its first letter. The length
  // must be given, or the string would end before the zero.
  Write("wide.kvs", std::string("\xFF\xFE", 2) + std::string("H\0", 2));
  // The three bytes are the typographic minus sign, U+2212, not the hyphen a number takes. The
  // literal is split because the 5 would otherwise be read as part of the hex escape.
  Write("minus.kvs",
        "A=\xE2\x88\x92"
        "5\nSTOP\n");
  // Line feeds alone would be an empty program, which is allowed, so status 1 for this file can
  // only come from its size, more than 1 MiB (1048576 bytes).
  Write("big.kvs", std::string(1100000, '\n'));
  Write("big.cases", std::string(4300000, '\n'));
  Write("nothing.cases", "# only a comment\n\n");
  Write("broken.cases",
        "3 x -> 7\n1 2\nmax-steps x\npoints 5000\nforbid FOO\n@200=1 -> 2\nhidden\n"
        "-> A=1 A=2\npoints\nmax-steps\n");
  // The limit of 5 steps is below the 7 that sum.KVR needs to reach its STOP. The other lines
  // bring in a forbidden instruction, a case without input, one with a number too many and one
  // with a 0 as its second number.
  Write("limits.cases", "max-steps 5\n -> 1\nforbid MULT\n2 2 -> 4\n1 2 3 -> 3\n5 0 -> 1\n");
  // The folder without files is given both where a file is wanted and as a folder of programs. The
  // other one holds a program beside a file that is not one.
  std::filesystem::create_directory(dir_ / "empty");
  std::filesystem::create_directory(dir_ / "class");
  Write("class/notes.txt", "notes\n");
  Program("class/one.KVR", kSum);
  struct Case {
    std::string args;
    int status;
    // The input comes last and has a default value, so rows that need none can leave it out.
    std::string input = "";
  };
  // The rows share one folder and run in order, each in both languages, so a row must not spoil a
  // file that a later one reads. Each row must also make the Danish run say something Danish, or
  // the last check in the loop fails.
  const std::vector<Case> cases = {
      {"run", 2},
      {"run sum.KVR times.KVR", 2},
      {"run sum.KVR --bogus", 2},
      {"run sum.KVR --input", 2},
      {"run sum.KVR --input 1,99999", 2},
      {"run sum.KVR --input 1 --input 2", 2},
      {"run sum.KVR --max-steps", 2},
      {"run sum.KVR --max-steps 99999999999", 2},
      {"run sum.KVR --trace", 2},
      {"run sum.KVR --save", 2},
      {"run sum.KVR --save -", 2},
      {"run sum.KVR --trace sum.KVR", 2},
      {"run data.kvs --save data.kvs", 2},
      {"run sum.KVR --save other.kvs", 2},
      {"run sum.KVR --trace t --save t", 2},
      {"run nope.KVR", 1},
      {"run empty", 1},
      {"run garbage.KVR", 1},
      {"run big.kvs", 1},
      {"run fault.kvs", 1},
      {"run latin.kvs", 1},
      {"run wide.kvs", 1},
      {"run minus.kvs", 1},
      {"run sum.KVR --input 1", 4},
      {"run sum.KVR", 2, "1\nx\n"},
      {"run - --input 1", 4, ReadAll(dir_ / "sum.KVR")},
      {"run loop.KVR --max-steps 50 --trace -", 5},
      {"run sum.KVR --input 1 --trace -", 4},
      {"run data.kvs --max-steps 5 --trace -", 0},
      {"run wrap.kvs --max-steps 150 --trace -", 5},
      {"run zero.kvs --trace -", 3},
      {"run sum.KVR --input 1,2 --trace nowhere/t", 1},
      {"run sum.KVR --input 1,2 --save nowhere/s.KVR", 1},
      {"test", 2},
      {"test c.cases", 2},
      {"test nope.cases sum.KVR", 2},
      {"test empty sum.KVR", 2},
      {"test big.cases sum.KVR", 2},
      {"test nothing.cases sum.KVR", 2},
      {"test broken.cases sum.KVR", 2},
      {"test c.cases sum.KVR --jobs 0", 2},
      {"test c.cases sum.KVR --jobs 5000", 2},
      {"test c.cases sum.KVR --csv", 2},
      {"test c.cases sum.KVR --feedback", 2},
      {"test c.cases sum.KVR --feedback -", 2},
      {"test c.cases sum.KVR --csv c.cases", 2},
      {"test c.cases sum.KVR --json --csv -", 2},
      {"test c.cases sum.KVR --gradescope g.json times.KVR", 2},
      {"test - -", 2},
      {"test c.cases sum.KVR nope.KVR garbage.KVR empty class many.kvs fault.kvs --verbose", 1},
      {"test limits.cases sum.KVR times.KVR loop.KVR zero.kvs data.kvs --verbose", 1},
      {"test c.cases sum.KVR --for-students --verbose", 1},
      {"test c.cases sum.KVR --feedback sum.KVR", 1},
      {"test c.cases sum.KVR --csv nowhere/c.csv", 1},
      {"test c.cases sum.KVR --junit nowhere/j.xml", 1},
      {"test c.cases sum.KVR --gradescope nowhere/g.json", 1},
      {"test c.cases sum.KVR --feedback nowhere/deeper", 1},
      {"asm", 2},
      {"asm a.kvs b.kvs", 2},
      {"asm data.kvs -o", 2},
      {"asm data.kvs -o data.kvs", 2},
      {"asm -", 2, "STOP\n"},
      {"asm nope.kvs", 1},
      {"asm empty", 1},
      {"asm big.kvs", 1},
      {"asm fault.kvs", 1},
      {"asm many.kvs", 1},
      {"asm data.kvs -o nowhere/d.KVR", 1},
      {"asm wrap.kvs -o -", 0},
      {"asm loop.kvs", 1},
      {"dis", 2},
      {"dis sum.KVR times.KVR", 2},
      {"dis sum.KVR --bogus", 2},
      {"dis nope.KVR", 1},
      {"dis garbage.KVR", 1},
      {"dis empty", 1},
      {"help nothing", 2},
      {"run --lang", 2},
      {"run --lang xx sum.KVR", 2},
  };
  for (const Case& c : cases) {
    const Ran english = In("en", c.args, c.input);
    const Ran danish = In("da", c.args, c.input);
    EXPECT_EQ(english.status, c.status) << c.args << "\n" << english.err;
    EXPECT_EQ(danish.status, c.status) << c.args << "\n" << danish.err;
    // The comparison is with an empty list and not a test for emptiness, so that a failure prints
    // the Danish words found.
    EXPECT_EQ(DanishIn(english.err), std::vector<std::string>()) << c.args << "\n" << english.err;
    EXPECT_EQ(DanishIn(english.out), std::vector<std::string>()) << c.args << "\n" << english.out;
    // Something Danish was said, so the test reaches a text to translate.
    EXPECT_NE(DanishIn(danish.err + danish.out), std::vector<std::string>()) << c.args;
  }
}

// Where the last four names of a trace's heading (A, P, IND, UD) end.
std::vector<size_t> NameEnds(const std::string& heading) {
  std::vector<size_t> ends;
  // Positions are counted in bytes. They agree with the columns on the screen only while the
  // heading is plain ASCII, as a letter such as æ takes two bytes.
  const std::regex name(R"(\S+)");
  for (std::sregex_iterator i(heading.begin(), heading.end(), name), end; i != end; ++i) {
    ends.push_back(static_cast<size_t>(i->position() + i->length()));
  }
  // A heading with fewer than four names is returned as it is, since stepping back four places
  // would go before the start. For the first heading expected below, the result is 40, 44, 51 and
  // 58. The names before these are translated and may end elsewhere.
  return ends.size() < 4 ? ends : std::vector<size_t>(ends.end() - 4, ends.end());
}

TEST_F(CliEnglish, TheTraceTranslatesItsHeadingAndNotesAndKeepsItsColumns) {
  Write("data.kvs", "HENT value\nvalue: 5\nSTOP\n");
  // The first command runs a program file and the second a source with a label, whose trace has
  // one more column. Both forms must keep their columns.
  for (const char* args : {"run sum.KVR --input 1,2 --trace -", "run data.kvs --trace -"}) {
    const std::vector<std::string> english = Lines(In("en", args).err);
    const std::vector<std::string> danish = Lines(In("da", args).err);
    ASSERT_EQ(english.size(), danish.size()) << args;
    ASSERT_GE(english.size(), 3u) << args;
    // The registers' and the numbers' names end where the Danish ones do, and the steps are the
    // same.
    EXPECT_EQ(NameEnds(english[0]), NameEnds(danish[0])) << english[0] << "\n" << danish[0];
    // Lines with a star are notes and may be translated. All other lines are steps and must be the
    // same in both languages, blanks included.
    for (size_t i = 1; i < english.size(); ++i) {
      if (english[i].find('*') == std::string::npos) {
        EXPECT_EQ(english[i], danish[i]) << args;
      }
    }
  }
  const std::vector<std::string> sum = Lines(In("en", "run sum.KVR --input 1,2 --trace -").err);
  EXPECT_EQ(sum[0], "    step  adr   word  instruction      A   P    IND     UD");
  EXPECT_EQ(sum[1], "       *  start with A = 0 and P = 00");
  // The program runs its seven instructions once each, so STOP is step 7 and its note is the last
  // line of the trace.
  EXPECT_EQ(sum.back(), "       *  STOP at step 7");
  const std::vector<std::string> data = Lines(In("en", "run data.kvs --trace -").err);
  EXPECT_EQ(data[0], "    step  adr  label    word  instruction         A   P    IND     UD");
  // The note may stand on any line of the trace, so all lines are tried and one match is enough.
  bool noted = false;
  for (const std::string& line : data) {
    // The comparison binds tighter than the assignment: each line is compared first, and the
    // result is then added to what was found before.
    noted |= line ==
             "       *  cell 01 is data (line 2 of the source), but is carried out as an "
             "instruction";
  }
  // The command after the message operator is run again only when the check fails, to show the
  // whole trace.
  EXPECT_TRUE(noted) << In("en", "run data.kvs --trace -").err;
}

}  // namespace
}  // namespace kviro::test
