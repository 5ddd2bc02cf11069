// `kviro test` from the built binary: each verdict once, the closing line, the exit status, the
// JSON report's shape, and errors in the case file.
#include <string>
#include <vector>

#include "cli_helpers.h"
#include "core/case_file.h"
#include "core/run_loop.h"

namespace kviro::test {
namespace {

// Writes case files, program files and sources under dir_, runs the built binary on them through
// Kviro(), or through Shell() where a limit, a pipe or several commands are needed, and compares
// output, error text and exit status. Status 0 means that the cases passed, 1 that a case failed
// or the CSV table was not written, and 2 that the command line or the case file was refused. Many
// expectations are whole reports, so a changed word, total or order shows up. The TESTs near the
// end call ParseCases, Assemble, JudgeCase and FindLoop directly, without the binary.
class CliTestCommand : public CliTest {};

// Reads two numbers and writes their sum in seven steps, one for each instruction, which is the
// count the JSON test expects. The code fills cells 0 to 6, so the data cells 10 to 12 do not
// overlap it.
const char* const kSum = "IND 10\nIND 11\nHENT 10\nADD 11\nGEM 12\nUD 12\nSTOP\n";
// Three cases among five lines: the comment and the blank line are no cases but still count as
// lines. The last case pins the wrap of the arithmetic, where 9999 + 1 gives 0.
const char* const kCases =
    "# the sum of two numbers\n"
    "3 4 -> 7\n"
    "-5 5 -> 0   # a comment after a case\n"
    "\n"
    "9999 1 -> 0\n";

// Three cases for each of two programs make the 6 in the closing line, which counts cases and not
// programs. Passing cases get no line of their own unless --verbose is given.
TEST_F(CliTestCommand, AllPassingProgramsGiveStatusZero) {
  Program("SUM.KVR", kSum);
  Program("SUM2.KVR", std::string(kSum) + "; the same\n");
  Write("cases.txt", kCases);
  const Ran ran = Kviro("test cases.txt SUM.KVR SUM2.KVR");
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out,
            "SUM.KVR: 3 af 3 bestået\n"
            "SUM2.KVR: 3 af 3 bestået\n"
            "6 bestået, 0 fejlet\n");
}

TEST_F(CliTestCommand, EachVerdictWithItsLineInTheCaseFile) {
  // Adds, but divides by the second number first, and loops when the sum is 13.
  Program("ODD.KVR",
          "IND 20\nIND 21\nHENT 20\nDIV 21\nHENT 20\nADD 21\nGEM 22\nSUB k13\nHNUL spin\n"
          "UD 22\nSTOP\nspin: HOP spin\n@ 23\nk13: 13\n");
  Write("cases.txt",
        "3 4 -> 7\n"               // 1 passes
        "3 5 -> 7\n"               // 2 wrong output
        "3 -> 3\n"                 // 3 input ran out
        "3 4 5 -> 7\n"             // 4 input left over
        "3 0 -> 3\n"               // 5 unexpected division
        "6 7 -> 13\n"              // 6 loops
        "5 0 -> DIVISION MED 0\n"  // 7 passes
        "max-steps 4\n"
        "1 1 -> 2\n");  // 9 step limit without a loop
  // A program that cannot be read fails all its cases instead of ending the run. The 14 failures
  // are 6 from ODD.KVR and 8 from MISSING.KVR.
  const Ran ran = Kviro("test cases.txt ODD.KVR MISSING.KVR");
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.out,
            "ODD.KVR: 2 af 8 bestået\n"
            "  linje 2: forkert output: ventede 7, fik 8\n"
            "  linje 3: input slap op ved IND 21 i celle 1 (efter 1 tal)\n"
            "  linje 4: for meget input: 1 tal blev ikke læst\n"
            "  linje 5: division med 0, som ikke var ventet (output før: intet)\n"
            "  linje 6: stoppet efter 10 skridt, før grænsen på 10000000: programmet er i en "
            "løkke (samme tilstand hvert 1. skridt); output indtil da: intet (ventede 13)\n"
            "  linje 9: stoppet ved grænsen på 4 skridt; ingen løkke påvist inden for grænsen og "
            "1048576 skridt efter den; output indtil da: "
            "intet (ventede 2)\n"
            "MISSING.KVR: 0 af 8 bestået (filen findes ikke)\n"
            "2 bestået, 14 fejlet\n");
}

// Compares the whole report byte for byte, so it fixes the order of the fields and the line breaks
// too. A new field in the report has to be added here and in the partial matches of the tests
// below.
TEST_F(CliTestCommand, TheJsonReportHoldsEveryCase) {
  Program("SUM.KVR", kSum);
  Write("cases.txt", "3 4 -> 7\n1 1 -> 3\n");
  const Ran ran = Kviro("test --json cases.txt SUM.KVR NONE.KVR");
  EXPECT_EQ(ran.status, 1);
  // The part both cases have in common, since the program takes 7 steps whatever it reads. It ends
  // inside the name, so that the line number can be appended: 1 gives "linje 1".
  const std::string tail =
      ",\"steps\":7,\"max_steps\":10000000,\"loop\":false,\"loop_period\":null,\"input_at\":null,"
      "\"input_cell\":null,\"set_a\":null,\"set_cells\":[],\"check_a\":null,\"check_cells\":[],"
      "\"name\":\"linje ";
  // NONE.KVR has an empty list of cases and yet counts 2 failed of 2. That is how the totals come
  // to 1 passed and 3 failed, and why the score is still measured against a max_score of 2.
  EXPECT_EQ(
      ran.out,
      "{\"cases_file\":\"cases.txt\",\"for_students\":false,\"programs\":[\n"
      "{\"program\":\"SUM.KVR\",\"kind\":\"program\",\"status\":\"graded\",\"error\":null,"
      "\"assembler_errors\":[],\"passed\":1,\"failed\":1,\"total\":2,\"cases\":[\n"
      " {\"line\":1,\"hidden\":false,\"verdict\":\"passed\",\"passed\":true,\"message\":"
      "\"bestået\",\"inputs\":[3,4],\"expected\":[7],\"expected_division\":false,\"actual\":[7],"
      "\"actual_cut\":false,\"division\":false" +
          tail +
          "1\",\"points\":1,\"score\":1},\n"
          " {\"line\":2,\"hidden\":false,\"verdict\":\"wrong-output\",\"passed\":false,"
          "\"message\":\"forkert output: ventede 3, fik 2\",\"inputs\":[1,1],\"expected\":[3],"
          "\"expected_division\":false,\"actual\":[2],\"actual_cut\":false,\"division\":false" +
          tail +
          "2\",\"points\":1,\"score\":0}],\"student\":\"SUM\",\"score\":1,\"max_score\":2,"
          "\"warnings\":[]},\n"
          "{\"program\":\"NONE.KVR\",\"kind\":\"program\",\"status\":\"unreadable\",\"error\":"
          "\"filen findes ikke\",\"assembler_errors\":[],\"passed\":0,\"failed\":2,\"total\":2,"
          "\"cases\":[],\"student\":\"NONE\",\"score\":0,\"max_score\":2,\"warnings\":[]}\n"
          "],\"passed\":1,\"failed\":3,\"total\":4,\"skipped\":[]}\n");
}

TEST_F(CliTestCommand, TheJsonReportHoldsTheStateTheInputAndTheLoop) {
  Write("st.kvs", "HENT 20\nADD 20\nGEM 21\nIND 30\nspin: HOP spin\n");
  // Before the arrow, A= and @20= set the state at the start; after it they are what the run must
  // leave. In case 1 HENT replaces the 5 in A by the 3 from cell 20, and ADD makes it 6, which GEM
  // puts in cell 21. Then IND finds no input. Case 2 has a number for IND and goes on into the
  // loop.
  Write("st.cases", "A=5 @20=3 -> @21=6 A=6\n@20=3 1 -> @21=6\n");
  const Ran ran = Kviro("test --json st.cases st.kvs");
  EXPECT_EQ(ran.status, 1);
  // The IND that finds no number counts as a step, which makes 4, and input_at is its own cell
  // while input_cell is the cell it would have filled. A and cell 21 are compared and reported
  // although the run ended early.
  EXPECT_NE(
      ran.out.find(
          "\n {\"line\":1,\"hidden\":false,\"verdict\":\"input-ran-out\",\"passed\":false,"
          "\"message\":\"input slap op ved IND 30 i celle 3 (efter 0 tal)\",\"inputs\":[],"
          "\"expected\":[],\"expected_division\":false,\"actual\":[],\"actual_cut\":false,"
          "\"division\":false,\"steps\":4,\"max_steps\":10000000,\"loop\":false,\"loop_period\":"
          "null,\"input_at\":3,\"input_cell\":30,\"set_a\":5,\"set_cells\":[{\"cell\":20,"
          "\"value\":3}],\"check_a\":{\"expected\":6,\"actual\":6},\"check_cells\":[{\"cell\":21,"
          "\"expected\":6,\"actual\":6}],\"name\":\"linje 1\",\"points\":1,\"score\":0},\n"),
      std::string::npos)
      << ran.out;
  // Case 2 expects no output and gets none, so looping is its only failure and it has a verdict of
  // its own. When the output is wrong as well, the verdict is the step limit, as in the
  // CaseJudging test below.
  EXPECT_NE(ran.out.find("\"verdict\":\"right-output-no-stop\",\"passed\":false,"),
            std::string::npos)
      << ran.out;
  EXPECT_NE(ran.out.find("\"inputs\":[1],\"expected\":[],\"expected_division\":false,\"actual\":[],"
                         "\"actual_cut\":false,\"division\":false,\"steps\":5,\"max_steps\":"
                         "10000000,\"loop\":true,\"loop_period\":1,\"input_at\":null,"
                         "\"input_cell\":null,\"set_a\":null,\"set_cells\":[{\"cell\":20,"
                         "\"value\":3}],\"check_a\":null,\"check_cells\":[{\"cell\":21,"
                         "\"expected\":6,\"actual\":6}],\"name\":\"linje 2\",\"points\":1,"
                         "\"score\":0}],\"student\":\"st\""),
            std::string::npos)
      << ran.out;
}

// The output must not depend on which thread finishes first. Failing programs are mixed in among
// the passing ones, so a result placed under the wrong name changes the text.
TEST_F(CliTestCommand, ManyProgramsInParallelKeepTheirOrder) {
  std::string args = "test cases.txt";
  std::string expected;
  Write("cases.txt", "3 4 -> 7\n");
  for (int i = 0; i < 40; ++i) {
    const std::string name = "P" + std::to_string(i) + ".KVR";
    // The indices divisible by 3, from 0 to 39, are 14 programs that write the first number
    // instead of the sum. That gives the 14 failed and 26 passed of the closing line.
    Program(name, i % 3 == 0 ? "IND 10\nIND 11\nUD 10\nSTOP\n" : kSum);
    args += " " + name;
    expected +=
        name + (i % 3 == 0 ? ": 0 af 1 bestået\n  linje 1: forkert output: ventede 7, fik 3\n"
                           : ": 1 af 1 bestået\n");
  }
  expected += "26 bestået, 14 fejlet\n";
  // The empty string leaves the number of threads to the command, and the report must be the same
  // then as with 1 or 8.
  for (const char* jobs : {" --jobs 1", " --jobs 8", ""}) {
    const Ran ran = Kviro(args + jobs);
    EXPECT_EQ(ran.out, expected) << jobs;
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // the sanitizers reserve more address space than any limit
#else
constexpr bool kSanitized = false;
#endif

TEST_F(CliTestCommand, ASystemThatRefusesThreadsStillGetsTheWholeReport) {
  // A run-time skip rather than an #if around the test keeps the body compiled in sanitizer builds
  // and lists the test as skipped.
  if (kSanitized) GTEST_SKIP() << "an address space limit stops the sanitizers themselves";
  std::filesystem::create_directory(dir_ / "class");
  Program("class/P0.KVR", kSum);
  // Starts at 1 because P0 is the file copied from, which makes 300 programs in all. copy_file
  // throws if the target exists, so the names must differ.
  for (int i = 1; i < 300; ++i) {
    std::filesystem::copy_file(dir_ / "class/P0.KVR",
                               dir_ / ("class/P" + std::to_string(i) + ".KVR"));
  }
  Write("cases.txt", "3 4 -> 7\n");
  // Each thread's stack takes address space: the limit refuses threads long before 1024.
  const std::string shell = Shell("(ulimit -v 400000; exec '" KVIRO_BINARY
                                  "' test cases.txt class --jobs 1024) >.report; s=$?; "
                                  "tail -1 .report; (exit $s)");
  EXPECT_EQ(shell, "300 bestået, 0 fejlet\nstatus 0\n");
}

// Files from a folder are listed in order of name, in the place the folder has among the
// arguments: A.KVR before b.kvr, and ONE.KVR after both. The ending counts in either case of
// letters. The skipped file is named after the programs and is in neither total.
TEST_F(CliTestCommand, AFolderStandsForItsProgramFilesByName) {
  std::filesystem::create_directory(dir_ / "class");
  Program("class/b.kvr", kSum);
  Program("class/A.KVR", "IND 10\nIND 11\nUD 10\nSTOP\n");
  Write("class/notes.txt", "not a program");
  Program("ONE.KVR", kSum);
  Write("cases.txt", "3 4 -> 7\n");
  const Ran ran = Kviro("test cases.txt class/ ONE.KVR");
  EXPECT_EQ(ran.out,
            "class/A.KVR: 0 af 1 bestået\n"
            "  linje 1: forkert output: ventede 7, fik 3\n"
            "class/b.kvr: 1 af 1 bestået\n"
            "ONE.KVR: 1 af 1 bestået\n"
            "class/notes.txt: sprunget over (hverken programfil *.KVR eller kilde *.kvs)\n"
            "2 bestået, 1 fejlet\n");
}

TEST_F(CliTestCommand, ACaseFileWithoutCasesIsAnError) {
  Program("SUM.KVR", kSum);
  // A max-steps line is a setting and no case, so a file that holds nothing else is refused too.
  // Without this error a run would grade nothing and could end with status 0.
  for (const char* text : {"", "\n\n", "# only a comment\n   # and another\n", "max-steps 5\n"}) {
    Write("empty.txt", text);
    const Ran ran = Kviro("test empty.txt SUM.KVR");
    EXPECT_EQ(ran.status, 2) << text;
    EXPECT_EQ(ran.err,
              "kviro test: empty.txt: ingen testtilfælde (kun tomme linjer og kommentarer)\n")
        << text;
    EXPECT_EQ(ran.out, "") << text;
  }
}

// Six things are found or named, and only one of them passes. The folder sub.kvs has the ending of
// a source but is neither read as one nor searched: neither it nor deep.kvs appears in the report.
TEST_F(CliTestCommand, SourcesAreAssembledAndGradedBesideProgramFiles) {
  std::filesystem::create_directory(dir_ / "class");
  std::filesystem::create_directory(dir_ / "class/sub.kvs");
  std::filesystem::create_directory(dir_ / "empty");
  Write("class/anna.kvs", kSum);
  Program("class/bo.KVR", "IND 10\nIND 11\nUD 10\nSTOP\n");
  Write("class/carl.KVS", "IND 10\nHENTT 10\n  UD 99x\n");
  Write("class/notes.txt", "not a program");
  Write("class/sub.kvs/deep.kvs", kSum);
  Write("cases.txt", "3 4 -> 7\n1 1 -> 2\n");
  const Ran ran = Kviro("test cases.txt class empty gone.kvs");
  EXPECT_EQ(ran.status, 1);
  // The second error of carl.KVS is taken from the assembler itself, so its wording may change
  // without breaking this test; at(1) throws if the assembler stops after the first error. The 8
  // failures are two cases each for bo.KVR, carl.KVS, the empty folder and gone.kvs.
  EXPECT_EQ(ran.out,
            "class/anna.kvs: 2 af 2 bestået\n"
            "class/bo.KVR: 0 af 2 bestået\n"
            "  linje 1: forkert output: ventede 7, fik 3\n"
            "  linje 2: forkert output: ventede 2, fik 1\n"
            "class/carl.KVS: 0 af 2 bestået (kilden kan ikke oversættes)\n"
            "  class/carl.KVS:2:1: ukendt instruktion \"HENTT\"\n"
            "  " +
                ErrorLine("class/carl.KVS", Assemble("IND 10\nHENTT 10\n  UD 99x\n").errors.at(1)) +
                "\n"
                "empty: 0 af 2 bestået (mappen har ingen programfiler (*.KVR) og ingen kilder "
                "(*.kvs))\n"
                "gone.kvs: 0 af 2 bestået (filen findes ikke)\n"
                "class/notes.txt: sprunget over (hverken programfil *.KVR eller kilde *.kvs)\n"
                "2 bestået, 8 fejlet\n");
  // The status field tells apart what the text report says only in words: not assembled, a folder
  // without programs, and graded. The first match stops after the line number of the second error,
  // which shows that both errors are in the list without fixing the text of the second.
  const Ran json = Kviro("test --json cases.txt class/carl.KVS empty class/anna.kvs");
  EXPECT_NE(json.out.find("{\"program\":\"class/carl.KVS\",\"kind\":\"source\",\"status\":"
                          "\"not-assembled\",\"error\":\"kilden kan ikke oversættes\","
                          "\"assembler_errors\":[\"class/carl.KVS:2:1: ukendt instruktion "
                          "\\\"HENTT\\\"\",\"class/carl.KVS:3:"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("{\"program\":\"empty\",\"kind\":\"folder\",\"status\":\"no-programs\""),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("{\"program\":\"class/anna.kvs\",\"kind\":\"source\",\"status\":"
                          "\"graded\",\"error\":null,\"assembler_errors\":[],\"passed\":2"),
            std::string::npos)
      << json.out;
}

// A spreadsheet may take a cell that begins with =, - or @ as a formula even when it is quoted in
// the file. Such names therefore get an apostrophe in front, in the student column as well as the
// program column.
TEST_F(CliTestCommand, TheCsvTableHasARowPerProgramThatNoSpreadsheetRunsAsAFormula) {
  Program("SUM.KVR", kSum);
  Program("=1+1.KVR", kSum);
  Program("-2.KVR", "IND 10\nIND 11\nUD 10\nSTOP\n");
  Program("@a, \"b\".KVR", "IND 10\nIND 11\nspin: HOP spin\n");
  Write("bad.kvs", "HENTT\n");
  Write("cases.txt", "3 4 -> 7\nhidden 1 2 -> 3\n");
  // The -- ends the options, without which -2.KVR would be read as one. The single quotes are for
  // the shell, since that name holds a space, a comma and double quotes.
  const Ran ran = Kviro(
      "test --csv class.csv cases.txt SUM.KVR =1+1.KVR -- -2.KVR '@a, \"b\".KVR' bad.kvs "
      "NONE.KVR");
  EXPECT_EQ(ran.status, 1) << ran.err;
  EXPECT_EQ(ran.err, "");
  EXPECT_NE(ran.out.find("4 bestået, 8 fejlet\n"), std::string::npos) << ran.out;
  // The table opens with the UTF-8 byte order mark, by which spreadsheets recognise the encoding
  // of the Danish letters, and its lines end in CR LF. After the fixed columns comes one column
  // for each case, named by its line.
  const std::string header =
      "\xEF\xBB\xBF"
      "\"student\",\"program\",\"score\",\"max_score\",\"passed\",\"failed\",\"total\","
      "\"first_failed_line\",\"first_failed_verdict\",\"first_failed_message\",\"linje 1\","
      "\"linje 2\"\r\n";
  const std::string loop =
      "stoppet efter 3 skridt, før grænsen på 10000000: programmet er i en løkke (samme "
      "tilstand hvert 1. skridt); output indtil da: intet (ventede ";
  // Quotes inside a cell are doubled, numbers stand bare and empty cells have no quotes. The
  // message is that of the first failed case only. A program that was never run has no first
  // failed line, and its status fills the case columns instead, so the rows keep the same width.
  EXPECT_EQ(
      ReadAll(dir_ / "class.csv"),
      header +
          "\"SUM\",\"SUM.KVR\",2,2,2,0,2,,,,\"passed\",\"passed\"\r\n"
          "\"'=1+1\",\"'=1+1.KVR\",2,2,2,0,2,,,,\"passed\",\"passed\"\r\n"
          "\"'-2\",\"'-2.KVR\",0,2,0,2,2,1,\"wrong-output\",\"forkert output: ventede 7, fik "
          "3\",\"wrong-output\",\"wrong-output\"\r\n"
          "\"'@a, \"\"b\"\"\",\"'@a, \"\"b\"\".KVR\",0,2,0,2,2,1,\"step-limit\",\"" +
          loop +
          "7)\",\"step-limit\",\"step-limit\"\r\n"
          "\"bad\",\"bad.kvs\",0,2,0,2,2,,\"not-assembled\",\"kilden kan ikke oversættes: "
          "bad.kvs:1:1: ukendt instruktion \"\"HENTT\"\"\",\"not-assembled\",\"not-assembled\"\r\n"
          "\"NONE\",\"NONE.KVR\",0,2,0,2,2,,\"unreadable\",\"filen findes ikke\",\"unreadable\","
          "\"unreadable\"\r\n");
  // For students a hidden case that failed first says no more than that; on standard output
  // the table stands instead of the text report.
  Write("hidden.txt", "hidden 3 4 -> 7\n1 1 -> 2\n");
  // The hidden case comes first here, so it is the one that fills the first_failed columns, and
  // its verdict is reduced to "failed". The open case beside it keeps "wrong-output".
  const Ran hidden = Kviro("test --csv=- --for-students hidden.txt -- -2.KVR");
  EXPECT_EQ(hidden.out, header +
                            "\"'-2\",\"'-2.KVR\",0,2,0,2,2,1,\"failed\",\"skjult tilfælde\","
                            "\"failed\",\"wrong-output\"\r\n");
  EXPECT_EQ(hidden.status, 1);
}

TEST_F(CliTestCommand, TheCsvFileIsWrittenTheSafeWayAndNeverOverAnInput) {
  Program("SUM.KVR", kSum);
  Write("cases.txt", "3 4 -> 7\n");
  Write("old.csv", "OLD");
  // A write that fails (here: no room for a single byte) keeps the old file, and says so.
  const std::string failed =
      Shell("ulimit -f 0; '" KVIRO_BINARY "' test cases.txt SUM.KVR --csv old.csv");
  EXPECT_EQ(failed,
            "kviro test: old.csv: fejl under skrivning af CSV-filen (den gamle fil er uændret)\n"
            "SUM.KVR: 1 af 1 bestået\n"
            "1 bestået, 0 fejlet\n"
            "status 1\n");
  EXPECT_EQ(ReadAll(dir_ / "old.csv"), "OLD");
  // No temporary file may be left behind; ls -a also lists names that begin with a dot. grep -c
  // prints 0 and exits with 1 when nothing matches, so "status 1" is the wanted result here.
  EXPECT_EQ(Shell("ls -a | grep -c kviro-save"), "0\nstatus 1\n");
  // A reader of standard output that stops at once does not keep the table from being written.
  std::filesystem::create_directory(dir_ / "class");
  // With --verbose a program takes about 60 bytes of report, so 2000 of them come to well over the
  // 64 KiB a Linux pipe holds by default. A smaller report could fit in the pipe before head ends,
  // and the broken pipe would not be met.
  for (int i = 0; i < 2000; ++i) {
    std::filesystem::copy_file(dir_ / "SUM.KVR", dir_ / ("class/P" + std::to_string(i) + ".KVR"));
  }
  // The c is the first byte of the report, from "class/", and echo ends its line. The status is
  // that of the last grep, not of the command in the pipeline.
  EXPECT_EQ(Shell("'" KVIRO_BINARY "' test --verbose cases.txt class --csv t.csv | head -c 1; "
                  "echo; grep -c '^\"P[0-9]*\",\"class/P' t.csv"),
            "c\n2000\nstatus 0\n");
  const Ran missing = Kviro("test cases.txt SUM.KVR --csv nodir/x.csv");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("nodir/x.csv: CSV-filen kan ikke oprettes"), std::string::npos);
  // Opening /dev/full succeeds and writing to it fails with no space left, so this is a failure
  // during the write rather than at the opening.
  EXPECT_EQ(Kviro("test cases.txt SUM.KVR --csv /dev/full").status, 1);
  const Ran folder = Kviro("test cases.txt SUM.KVR --csv class");
  EXPECT_EQ(folder.status, 1);
  EXPECT_NE(folder.err.find("class: CSV-filen kan ikke oprettes"), std::string::npos) << folder.err;
  // Never the case file or a program graded, by any name that leads to it.
  for (const char* csv : {"cases.txt", "./cases.txt", "SUM.KVR", "sum.kvr"}) {
    const Ran clash = Kviro(std::string("test cases.txt sum.kvr --csv ") + csv);
    EXPECT_EQ(clash.status, 2) << csv;
    EXPECT_NE(clash.err.find("--csv må ikke være CASES eller et PROGRAM"), std::string::npos)
        << csv;
  }
  // Nor the file standard input reads the cases from.
  const Ran input = Kviro("test - SUM.KVR --csv .stdin", "3 4 -> 7\n");
  EXPECT_EQ(input.status, 2) << input.err;
  EXPECT_NE(input.err.find("--csv må ikke være filen på standardinddata: .stdin"),
            std::string::npos)
      << input.err;
  EXPECT_EQ(ReadAll(dir_ / ".stdin"), "3 4 -> 7\n");
  // Standard input read by no one is no reason to refuse its file, yet it is never replaced.
  for (const char* args :
       {"test cases.txt - --csv .stdin", "test cases.txt SUM.KVR --csv .stdin"}) {
    // The text piped in is itself a program file, because the first command grades standard input
    // under the name -. The second command takes nothing from it and is refused all the same.
    const Ran read = Kviro(args, ReadAll(dir_ / "SUM.KVR"));
    EXPECT_EQ(read.status, 2) << args << "\n" << read.err;
    EXPECT_NE(read.err.find("--csv må ikke være filen på standardinddata"), std::string::npos)
        << args << "\n"
        << read.err;
    EXPECT_EQ(ReadAll(dir_ / ".stdin"), ReadAll(dir_ / "SUM.KVR")) << args;
  }
  EXPECT_EQ(ReadAll(dir_ / "cases.txt"), "3 4 -> 7\n");
  // The first 15 bytes are the heading of a program file with its CR LF. They would be gone if one
  // of the refused commands had put a table there.
  EXPECT_EQ(ReadAll(dir_ / "SUM.KVR").substr(0, 15), "KVIRO DECIMAL\r\n");
  struct Case {
    const char* args;
    const char* err;
  };
  // An empty name after --csv= counts as a missing one. The last entry asks for two reports on
  // standard output, where they would run into each other.
  const std::vector<Case> usage = {
      {"test cases.txt SUM.KVR --csv", "--csv mangler sin FIL"},
      {"test cases.txt SUM.KVR --csv=", "--csv mangler sin FIL"},
      {"test cases.txt SUM.KVR --csv a.csv --csv b.csv", "--csv kan kun gives én gang"},
      {"test cases.txt SUM.KVR --csv - --json",
       "kun én af --json, --csv -, --junit - og --gradescope - kan skrive på standarduddata"},
  };
  for (const Case& c : usage) {
    const Ran ran = Kviro(c.args);
    EXPECT_EQ(ran.status, 2) << c.args;
    EXPECT_NE(ran.err.find(c.err), std::string::npos) << c.args << "\n" << ran.err;
    EXPECT_EQ(ran.out, "") << c.args;
  }
}

TEST_F(CliTestCommand, ForStudentsAHiddenCaseShowsOnlyWhetherItPassed) {
  // Doubles its input: the hidden cases' numbers appear nowhere else.
  Program("TWICE.KVR", "IND 30\nHENT 30\nADD 30\nGEM 31\nUD 31\nSTOP\n");
  Write("cases.txt",
        "2 -> 4\n"
        "hidden 4321 -> 8642\n"
        "hidden 1234 -> 5555 @31=6666\n"
        "hidden 1717 -> 3434 A=2929\n");
  // Inputs, expected outputs, expected cells and A, and also 2468, which is what the program
  // really writes for 1234. Leaking the actual output would give away the input just as well. The
  // numbers have four digits so that they do not turn up by chance in a line number or a step
  // limit.
  const std::vector<std::string> secrets = {"4321", "8642", "1234", "5555", "2468",
                                            "6666", "1717", "3434", "2929"};
  for (const char* format : {"", " --json", " --csv -", " --verbose"}) {
    const Ran teacher = Kviro(std::string("test cases.txt TWICE.KVR") + format);
    for (const char* shown : {"5555", "2468"}) {
      EXPECT_NE(teacher.out.find(shown), std::string::npos) << format << "\n" << teacher.out;
    }
    const Ran students = Kviro(std::string("test cases.txt TWICE.KVR --for-students") + format);
    EXPECT_EQ(students.status, 1) << format;
    for (const std::string& secret : secrets) {
      EXPECT_EQ(students.out.find(secret), std::string::npos) << format << " " << secret << "\n"
                                                              << students.out;
    }
  }
  EXPECT_EQ(Kviro("test cases.txt TWICE.KVR --for-students").out,
            "TWICE.KVR: 2 af 4 bestået\n"
            "  linje 3: fejlet (skjult tilfælde)\n"
            "  linje 4: fejlet (skjult tilfælde)\n"
            "2 bestået, 2 fejlet\n");
  // The step count is left out for the hidden cases and shown only for the open one, since the
  // number of steps can depend on the input.
  EXPECT_EQ(Kviro("test cases.txt TWICE.KVR --for-students --verbose").out,
            "TWICE.KVR: 2 af 4 bestået\n"
            "  linje 1 (6 skridt): bestået\n"
            "  linje 2: bestået (skjult tilfælde)\n"
            "  linje 3: fejlet (skjult tilfælde)\n"
            "  linje 4: fejlet (skjult tilfælde)\n"
            "2 bestået, 2 fejlet\n");
  EXPECT_EQ(Kviro("test cases.txt TWICE.KVR").out,
            "TWICE.KVR: 2 af 4 bestået\n"
            "  linje 3 (skjult): forkert output: ventede 5555, fik 2468\n"
            "  linje 4 (skjult): rigtigt output, men forkert indhold efter kørslen: A ventede "
            "2929, fik 3434\n"
            "2 bestået, 2 fejlet\n");
  const Ran json = Kviro("test --json --for-students cases.txt TWICE.KVR");
  EXPECT_NE(json.out.find("\"for_students\":true"), std::string::npos);
  // The match runs from the opening brace to the closing one, so it also proves that the message,
  // inputs, actual output and step count are absent from a hidden case.
  EXPECT_NE(json.out.find("\n {\"line\":3,\"hidden\":true,\"verdict\":\"failed\",\"passed\":false,"
                          "\"name\":\"linje 3\",\"points\":1,\"score\":0}"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\n {\"line\":2,\"hidden\":true,\"verdict\":\"passed\",\"passed\":true,"
                          "\"name\":\"linje 2\",\"points\":1,\"score\":1}"),
            std::string::npos)
      << json.out;
}

// JSON text must be valid Unicode, so a byte that is not UTF-8 is written as a backslash, x and
// two hex digits. A real backslash in a name is doubled first, or the first and third file here
// would get the same name. JSON then doubles the backslashes once more, which gives two and four
// in the raw text.
TEST_F(CliTestCommand, NamesThatAreNotUtf8StayApartInTheJsonReport) {
  Program("a\xff.KVR", kSum);
  Program("a\xfe.KVR", kSum);
  Program("a\\xff.KVR", kSum);
  Write("c.cases", "1 2 -> 3\n");
  const Ran ran = Kviro("test --json c.cases 'a\xff.KVR' 'a\xfe.KVR' 'a\\xff.KVR'");
  EXPECT_EQ(ran.status, 0) << ran.err;
  for (const char* name : {"\"program\":\"a\\\\xff.KVR\"", "\"program\":\"a\\\\xfe.KVR\"",
                           "\"program\":\"a\\\\\\\\xff.KVR\""}) {
    const size_t at = ran.out.find(name);
    EXPECT_NE(at, std::string::npos) << name << "\n" << ran.out;
    // A second hit would mean that two files share one name in the report.
    EXPECT_EQ(ran.out.find(name, at + 1), std::string::npos) << name;
  }
}

// The first name holds a real tab and is shown with \x09; the second holds those four characters
// literally and is shown with its backslash doubled. The same form is used in the line of the
// program and in the error lines under it.
TEST_F(CliTestCommand, ATabAndABackslashStayApartInTheTextReport) {
  Write("c.cases", "1 2 -> 3\n");
  Write("back\tx.kvs", "HNET\n");
  Write("back\\x09x.kvs", "HNET\n");
  const Ran ran = Kviro("test c.cases 'back\tx.kvs' 'back\\x09x.kvs'");
  EXPECT_EQ(ran.status, 1) << ran.err;
  EXPECT_EQ(ran.out,
            "back\\x09x.kvs: 0 af 1 bestået (kilden kan ikke oversættes)\n"
            "  back\\x09x.kvs:1:1: ukendt instruktion \"HNET\"\n"
            "back\\\\x09x.kvs: 0 af 1 bestået (kilden kan ikke oversættes)\n"
            "  back\\\\x09x.kvs:1:1: ukendt instruktion \"HNET\"\n"
            "0 bestået, 2 fejlet\n");
  // The JSON report names them as the text report does.
  const Ran json = Kviro("test --json c.cases 'back\tx.kvs' 'back\\x09x.kvs'");
  for (const char* line :
       {"\"back\\\\x09x.kvs:1:1: ukendt", "\"back\\\\\\\\x09x.kvs:1:1: ukendt"}) {
    EXPECT_NE(json.out.find(line), std::string::npos) << line << "\n" << json.out;
  }
}

TEST_F(CliTestCommand, AWorkerThreadWithoutMemoryStillLeavesTheWholeReport) {
  if (kSanitized) GTEST_SKIP() << "an address space limit stops the sanitizers themselves";
  std::filesystem::create_directory(dir_ / "class");
  Program("class/P0.KVR", kSum);
  for (int i = 1; i < 5000; ++i) {
    std::filesystem::copy_file(dir_ / "class/P0.KVR",
                               dir_ / ("class/P" + std::to_string(i) + ".KVR"));
  }
  Write("cases.txt", "3 4 -> 7\n");
  // Each thread's first allocation reserves an arena of its own, which this limit refuses.
  const std::string shell = Shell("(ulimit -v 100000; exec '" KVIRO_BINARY
                                  "' test cases.txt class --jobs 16) >.report; s=$?; "
                                  "grep -c 'af 1 bestået$' .report; tail -1 .report; (exit $s)");
  EXPECT_EQ(shell, "5000\n5000 bestået, 0 fejlet\nstatus 0\n");
}

TEST_F(CliTestCommand, TheWorkersMemoryIsFreeForTheReportUnderAnyLimit) {
  if (kSanitized) GTEST_SKIP() << "an address space limit stops the sanitizers themselves";
  // Threads that ended leave their stacks behind unless they are given back: under some limits
  // every program is graded and then the report finds no memory.
  std::filesystem::create_directory(dir_ / "sums");
  // Counts down from the number read: grading long enough that the threads are started.
  const char* const kCountsDown =
      "IND n\nl: HENT n\nSUB one\nGEM n\nHNUL d\nHOP l\nd: UD n\nSTOP\none: 1\nn: 0\n";
  for (int i = 0; i < 41; ++i) Write("sums/s" + std::to_string(i) + ".kvs", kCountsDown);
  std::string cases;
  for (int i = 0; i < 10; ++i) cases += std::to_string(1000 + i) + " -> 0\n";
  Write("sum.cases", cases);
  // Tries 81 limits, from 30000 to 70000 KiB in steps of 500, as the shortage shows only under
  // some of them. A limit that goes well prints nothing. One that fails prints its number, and
  // this text is what the test catches, since the loop ends with status 0 even then. grep -x
  // demands the whole last line, so a report cut short does not match.
  const std::string shell = Shell(
      "for v in $(seq 30000 500 70000); do (ulimit -v $v; exec '" KVIRO_BINARY
      "' test sum.cases sums --json --jobs 15) >.report 2>.errors || echo \"$v: $(cat .errors)\"; "
      "tail -1 .report | grep -qx "
      "'],\"passed\":410,\"failed\":0,\"total\":410,\"skipped\":\\[\\]}' "
      "|| "
      "echo \"$v: no whole report\"; done");
  EXPECT_EQ(shell, "status 0\n");
}

TEST(CaseFile, DivisionComesLastAndOnlyValuesAProgramCanWriteAreExpected) {
  struct Case {
    const char* text;
    std::vector<std::string> errors;  // "line:column: message"
  };
  // The column is that of the word at fault: in the second text the first DIVISION, at 6, because
  // something follows it. The third and fourth texts show that the bound is checked for both signs
  // and that one line can give two errors.
  const std::vector<Case> cases = {
      {"3 4 -> DIVISION MED 0 7\n",
       {"1:8: \"DIVISION MED 0\" skal stå sidst blandt de ventede output"}},
      {"-> 1 DIVISION MED 0 DIVISION MED 0\n",
       {"1:6: \"DIVISION MED 0\" skal stå sidst blandt de ventede output"}},
      {"3 4 -> 99999\n",
       {"1:8: forventet output \"99999\" ligger uden for -9999..9999 og kan aldrig komme"}},
      {"-> 1 -10000 +10000\n",
       {"1:6: forventet output \"-10000\" ligger uden for -9999..9999 og kan aldrig komme",
        "1:13: forventet output \"+10000\" ligger uden for -9999..9999 og kan aldrig komme"}},
      {"-> 9999 -9999 DIVISION MED 0\n", {}},
  };
  for (const Case& c : cases) {
    const CaseFile file = ParseCases(c.text);
    std::vector<std::string> errors;
    for (const SourceError& e : file.errors) {
      errors.push_back(std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.message);
    }
    EXPECT_EQ(errors, c.errors) << c.text;
    // A line with an error adds no case, so a faulty line is not graded in part.
    EXPECT_EQ(file.cases.size(), c.errors.empty() ? 1u : 0u) << c.text;
  }
}

TEST_F(CliTestCommand, ErrorsInTheCaseFileAndTheCommandLine) {
  Program("SUM.KVR", kSum);
  // One mistake on each line, and all four are reported in one run. Nothing is graded meanwhile:
  // standard output stays empty.
  Write("bad.txt", "3 4 7\n3 x -> 7\n1 -> seven\nmax-steps many\n");
  Ran ran = Kviro("test bad.txt SUM.KVR");
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.err,
            "bad.txt:1:1: mangler \"->\" mellem input og output\n"
            "bad.txt:2:3: input \"x\" er ikke et helt tal -9999..9999\n"
            "bad.txt:3:6: forventet output \"seven\" er ikke et tal\n"
            "bad.txt:4:11: \"many\" er ikke et antal skridt\n");
  EXPECT_EQ(ran.out, "");
  ran = Kviro("test bad.txt");
  EXPECT_EQ(ran.status, 2);
  // A case file that is missing ends the command with 2, unlike a missing program, which counts as
  // failed cases and gives 1.
  ran = Kviro("test nocases.txt SUM.KVR");
  EXPECT_EQ(ran.status, 2);
  EXPECT_NE(ran.err.find("nocases.txt: filen findes ikke"), std::string::npos);
  ran = Kviro("test --jobs 0 bad.txt SUM.KVR");
  EXPECT_EQ(ran.status, 2);
}

TEST(CaseFile, ReadsInputsOutputsDivisionAndStepLimits) {
  const CaseFile file = ParseCases(
      "-> 1 2 3\r\n+7 -0 0042 -> -7 DIVISION MED 0\nmax-steps 0\n->\n# only a comment\n");
  // These two are ASSERTs because the lines below index into cases, which must not happen when
  // there are fewer than three.
  ASSERT_TRUE(file.errors.empty()) << file.errors[0].message;
  ASSERT_EQ(file.cases.size(), 3u);
  EXPECT_EQ(file.cases[0].expected, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(file.cases[1].inputs, (std::vector<int16_t>{7, 0, 42}));
  EXPECT_EQ(file.cases[1].expected, (std::vector<int32_t>{-7}));
  EXPECT_TRUE(file.cases[1].divisionExpected);
  EXPECT_EQ(file.cases[1].maxSteps, kDefaultCaseSteps);
  EXPECT_EQ(file.cases[2].line, 4);
  EXPECT_EQ(file.cases[2].maxSteps, 0u);
}

TEST(CaseJudging, ALoopIsFoundOnTheWayOrAfterTheLimit) {
  struct Case {
    const char* source;
    uint64_t maxSteps;
    bool loop;
    uint64_t period;
    // 0 stands for "fewer than maxSteps": the exact step at which a long loop is noticed is left
    // open. For the others it is the exact count, which stays at the limit, 100, when the loop is
    // found only by looking beyond it.
    uint64_t stepsRun;
  };
  const std::vector<Case> cases = {
      {"HOP 0\n", 1000000, true, 1, 1},
      {"UD 9\nHOP 0\n", 1000, false, 0, 1000},               // output on every round
      {"IND 9\nspin: HOP spin\n", 1000000, true, 1, 2},      // the loop after the input
      {"ADD one\nHOP 0\none: 1\n", 100, true, 20000, 100},   // found after the limit
      {"ADD one\nHOP 0\none: 1\n", 100000, true, 20000, 0},  // found on the way
  };
  for (const Case& c : cases) {
    const Assembly a = Assemble(c.source);
    ASSERT_TRUE(a.errors.empty());
    TestCase t;
    // Only the program with IND reads this number. In the others it is left over, and the verdict
    // must still be StepLimit and not one about input.
    t.inputs = {5};
    t.expected = {4242};  // never written: the output is wrong too
    t.maxSteps = c.maxSteps;
    const CaseResult r = JudgeCase(a.state, t);
    EXPECT_EQ(r.verdict, Verdict::StepLimit) << c.source;
    EXPECT_EQ(r.loop, c.loop) << c.source;
    EXPECT_EQ(r.loopPeriod, c.period) << c.source;
    if (c.stepsRun != 0) {
      EXPECT_EQ(r.steps, c.stepsRun) << c.source;
    } else {
      EXPECT_LT(r.steps, c.maxSteps) << c.source;
    }
  }
}

TEST(LoopCheck, FindsRepeatedStatesAndNotCountersOrOutput) {
  struct Case {
    const char* source;
    bool loop;
    uint64_t period;
  };
  // A loop is a return of the whole state with no input or output in between. The period counts
  // steps and not rounds, so TOM and HOP make 2, and it is 0 when no loop is found.
  const std::vector<Case> cases = {
      {"HOP 0\n", true, 1},
      {"a: TOM\nHOP a\n", true, 2},
      {"ADD one\nHOP 0\none: 1\n", false, 0},  // A changes every round (until 10^4 rounds)
      {"UD 0\nHOP 0\n", false, 0},             // output in between
      {"IND 5\nHOP 0\n", false, 0},            // input in between
      {"STOP\n", false, 0},
  };
  for (const Case& c : cases) {
    const Assembly a = Assemble(c.source);
    ASSERT_TRUE(a.errors.empty());
    // 1000 steps are too few for the counter, which needs 20000 to come back, so it is reported as
    // no loop here and as one further down.
    const LoopFinding f = FindLoop(a.state, 1000);
    EXPECT_EQ(f.check == LoopCheck::Loop, c.loop) << c.source;
    EXPECT_EQ(f.period, c.period) << c.source;
  }
  // A counter that wraps comes back after 10^4 rounds of two steps.
  const Assembly wraps = Assemble("ADD one\nHOP 0\none: 1\n");
  // 1 << 20 is 1048576, the number of steps past the limit that the report names when it finds no
  // loop. It leaves ample room for the 20000 steps of this period.
  const LoopFinding f = FindLoop(wraps.state, 1 << 20);
  EXPECT_EQ(f.check, LoopCheck::Loop);
  EXPECT_EQ(f.period, 20000u);
}

}  // namespace
}  // namespace kviro::test
