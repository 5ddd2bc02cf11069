// The reports of `kviro test` beyond the verdicts: points and scores, case names, forbidden
// instructions, the assembler's warnings, the files skipped, the CSV columns, feedback files,
// Gradescope's results.json and JUnit XML, and names that would hide or turn a report's text.
#include <string>
#include <vector>

#include "cli_helpers.h"

namespace kviro::test {
namespace {

// Adds nothing to CliTest; a fixture of its own only groups these tests under one suite name.
class CliReports : public CliTest {};

// Reads two numbers into cells 10 and 11 and prints their sum. It has seven instructions and no
// jump, so a full run is the "7 skridt" of the verbose reports, and the instruction that differs
// in kTimes is the fourth: cell 3, step 4.
const char* const kSum = "IND 10\nIND 11\nHENT 10\nADD 11\nGEM 12\nUD 12\nSTOP\n";
// Multiplies instead of adding: right for 2 2 and 0 0.
const char* const kTimes = "IND 10\nIND 11\nHENT 10\nMULT 11\nGEM 12\nUD 12\nSTOP\n";
const char* const kCases =
    "3 4 -> 7  # to positive tal\n"
    "points 2\n"
    "2 2 -> 4 ; twice two\n"
    "forbid MULT\n"
    "points 5\n"
    "hidden 0 0 -> 0 # nothing at all\n";

// The schema of JUnit XML that the tests check the report against.
std::string JunitSchema() {
  // The schema is looked up beside this source file, so the source tree must still be there when
  // the tests run. A relative __FILE__ would be resolved against the folder xmllint is started in,
  // not the one the compiler ran in.
  return (std::filesystem::path(__FILE__).parent_path() / "junit.xsd").string();
}

TEST_F(CliReports, PointsNamesAndForbiddenInstructionsInTheTextReport) {
  Program("sum.KVR", kSum);
  Program("times.KVR", kTimes);
  Write("c.cases", kCases);
  // times.KVR fails twice for different reasons: 3*4 gives 12 instead of 7, while 0*0 gives the
  // right 0 but runs the forbidden MULT. Only 2*2 earns its points, 2 of 8. One failed case in one
  // program is enough for status 1, though sum.KVR passes everything.
  const Ran ran = Kviro("test c.cases sum.KVR times.KVR");
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.out,
            "sum.KVR: 3 af 3 bestået, 8 af 8 point\n"
            "times.KVR: 1 af 3 bestået, 2 af 8 point\n"
            "  linje 1 \"to positive tal\" (0 af 1 point): forkert output: ventede 7, fik 12\n"
            "  linje 6 \"nothing at all\" (skjult, 0 af 5 point): MULT udført i celle 3, skridt 4\n"
            "4 bestået, 2 fejlet\n");
  // For students the hidden case's name stays out, its score is shown.
  const Ran students = Kviro("test --for-students --verbose c.cases times.KVR");
  // --verbose adds the passed case and the step counts. The hidden line gets neither a step count
  // nor the reason, since "MULT udført" would tell the student what the case checks.
  EXPECT_EQ(students.out,
            "times.KVR: 1 af 3 bestået, 2 af 8 point\n"
            "  linje 1 \"to positive tal\" (0 af 1 point, 7 skridt): forkert output: ventede 7, "
            "fik 12\n"
            "  linje 3 \"twice two\" (2 af 2 point, 7 skridt): bestået\n"
            "  linje 6: fejlet (skjult tilfælde, 0 af 5 point)\n"
            "1 bestået, 2 fejlet\n");
  // Without points lines the text stays as it was.
  Write("plain.cases", "3 4 -> 7 # named\n1 1 -> 3\n");
  EXPECT_EQ(Kviro("test plain.cases sum.KVR").out,
            "sum.KVR: 1 af 2 bestået\n"
            "  linje 2: forkert output: ventede 3, fik 2\n"
            "1 bestået, 1 fejlet\n");
}

// The folder gives two hand-ins of three cases each, total 6: spin fails all three and times
// passes one, hence 1 passed and 5 failed. The third file is no hand-in but must not vanish
// silently, so it is listed under "skipped".
TEST_F(CliReports, TheJsonReportHoldsScoresNamesWarningsAndTheFilesSkipped) {
  std::filesystem::create_directory(dir_ / "class");
  Program("class/times.KVR", kTimes);
  // HOP goes back to cell 0, so no STOP can be reached. That is a warning and not an error: the
  // source assembles, is graded, and carries the warning in its entry.
  Write("class/spin.kvs", "l: IND 10\nIND 11\nHOP l\n");
  Write("class/x.kvs.txt", kSum);
  Write("c.cases", kCases);
  const Ran ran = Kviro("test --json c.cases class");
  EXPECT_EQ(ran.status, 1);
  // Each fragment runs across the joint between neighbouring fields, which pins their order and
  // the closing brackets as well as their values. The order of the fragments among themselves is
  // not checked, as each is searched for from the start.
  const std::vector<std::string> parts = {
      "{\"program\":\"class/spin.kvs\",\"kind\":\"source\"",
      "\"name\":\"nothing at all\",\"points\":5,\"score\":0}],\"student\":\"spin\",\"score\":0,"
      "\"max_score\":8,\"warnings\":[\"class/spin.kvs: advarsel: ingen STOP kan nås fra P (celle "
      "0)\"]}",
      "\"verdict\":\"forbidden-instruction\",\"passed\":false,\"message\":\"MULT udført i celle "
      "3, skridt 4\"",
      "\"check_cells\":[],\"name\":\"twice two\",\"points\":2,\"score\":2}",
      "\"student\":\"times\",\"score\":2,\"max_score\":8,\"warnings\":[]}",
      "],\"passed\":1,\"failed\":5,\"total\":6,\"skipped\":[\"class/x.kvs.txt\"]}\n",
  };
  for (const std::string& part : parts) {
    EXPECT_NE(ran.out.find(part), std::string::npos) << part << "\n" << ran.out;
  }
  const Ran students = Kviro("test --json --for-students c.cases class/times.KVR");
  // A hidden case keeps its points and score, but its verdict shrinks from "forbidden-instruction"
  // to "failed", the message goes, and the name becomes the line number.
  EXPECT_NE(students.out.find("{\"line\":6,\"hidden\":true,\"verdict\":\"failed\",\"passed\":false,"
                              "\"name\":\"linje 6\",\"points\":5,\"score\":0}"),
            std::string::npos)
      << students.out;
  // "nothing" is the first word of the hidden case's name; searching the whole output catches it
  // in any field, not just in the entry above.
  EXPECT_EQ(students.out.find("nothing"), std::string::npos) << students.out;
}

TEST_F(CliReports, TheCsvTableHasAColumnPerCaseNamedForIt) {
  Program("anna.KVR", kSum);
  Program("bo.KVR", kTimes);
  Write("bad.kvs", "HENTT\n");
  // Two cases named alike, and one named as a fixed column, get their lines.
  Write("c.cases", "3 4 -> 7 # sum\n2 2 -> 4 # sum\npoints 3\nhidden 1 1 -> 2 # score\n");
  // A name with a control character in it is shown as the rest of the report shows one.
  Write("esc.cases", "3 4 -> 7 # a\x1b[2Jb\n");
  EXPECT_NE(Kviro("test --csv - esc.cases anna.KVR").out.find(",\"a\\x1b[2Jb\"\r\n"),
            std::string::npos);
  // The table opens with the UTF-8 byte order mark, by which spreadsheet programs tell the
  // encoding. The ten fixed columns come first and the case columns follow, so a fixed column
  // keeps its place whatever the number of cases.
  const std::string header =
      "\xEF\xBB\xBF\"student\",\"program\",\"score\",\"max_score\",\"passed\",\"failed\","
      "\"total\",\"first_failed_line\",\"first_failed_verdict\",\"first_failed_message\",";
  // The cases count 1, 1 and 3 points, 5 in all. bo gets 12 for 7, 4 for 4 and 1 for 2: score 1,
  // one passed, two failed. For bad.kvs no case was run, so first_failed_line stays empty while
  // the verdict and message are filled. A quote inside a field is doubled, as in ""HENTT"".
  const Ran ran = Kviro("test --csv - c.cases anna.KVR bo.KVR bad.kvs");
  EXPECT_EQ(ran.out, header +
                         "\"sum (linje 1)\",\"sum (linje 2)\",\"score (linje 4)\"\r\n"
                         "\"anna\",\"anna.KVR\",5,5,3,0,3,,,,\"passed\",\"passed\",\"passed\"\r\n"
                         "\"bo\",\"bo.KVR\",1,5,1,2,3,1,\"wrong-output\",\"forkert output: "
                         "ventede 7, fik 12\",\"wrong-output\",\"passed\",\"wrong-output\"\r\n"
                         "\"bad\",\"bad.kvs\",0,5,0,3,3,,\"not-assembled\",\"kilden kan ikke "
                         "oversættes: bad.kvs:1:1: ukendt instruktion \"\"HENTT\"\"\","
                         "\"not-assembled\",\"not-assembled\",\"not-assembled\"\r\n");
  const Ran students = Kviro("test --csv - --for-students c.cases bo.KVR");
  EXPECT_EQ(students.out, header +
                              "\"sum (linje 1)\",\"sum (linje 2)\",\"linje 4\"\r\n"
                              "\"bo\",\"bo.KVR\",1,5,1,2,3,1,\"wrong-output\",\"forkert output: "
                              "ventede 7, fik 12\",\"wrong-output\",\"passed\",\"failed\"\r\n");
}

TEST_F(CliReports, NamesThatHideOrTurnTextAreShownAsCodePoints) {
  // A zero-width space and a right-to-left override in hand-in names.
  Program("zw\xE2\x80\x8Bsp.KVR", kSum);
  // Differs from the name above only by the zero-width space; printed raw, the two report lines
  // would look the same.
  Program("zwsp.KVR", kSum);
  // The literal is split because a \x escape takes in all hex digits that follow: without the
  // break, the "e" of "ev" would become part of \xAE.
  Program(
      "r\xE2\x80\xAE"
      "ev.KVR",
      kSum);
  Write("c.cases", "3 4 -> 7\n");
  const Ran ran = Kviro(
      "test c.cases zw\xE2\x80\x8Bsp.KVR zwsp.KVR r\xE2\x80\xAE"
      "ev.KVR");
  EXPECT_EQ(ran.out,
            "zw<U+200B>sp.KVR: 1 af 1 bestået\n"
            "zwsp.KVR: 1 af 1 bestået\n"
            "r<U+202E>ev.KVR: 1 af 1 bestået\n"
            "3 bestået, 0 fejlet\n");
  const Ran csv = Kviro(
      "test --csv - c.cases zw\xE2\x80\x8Bsp.KVR r\xE2\x80\xAE"
      "ev.KVR");
  // The student column is derived from the file name, so it needs the same treatment as the
  // program column; both are checked.
  EXPECT_NE(csv.out.find("\r\n\"zw<U+200B>sp\",\"zw<U+200B>sp.KVR\",1,"), std::string::npos)
      << csv.out;
  EXPECT_NE(csv.out.find("\r\n\"r<U+202E>ev\",\"r<U+202E>ev.KVR\",1,"), std::string::npos)
      << csv.out;
  // JSON keeps the name as it is, for programs to read.
  const Ran json = Kviro(
      "test --json c.cases r\xE2\x80\xAE"
      "ev.KVR");
  // This name is valid UTF-8, so the JSON can hold it unchanged. Bytes that are not UTF-8 are
  // written as \xNN there instead.
  EXPECT_NE(json.out.find("\"program\":\"r\xE2\x80\xAE"
                          "ev.KVR\""),
            std::string::npos);
}

TEST_F(CliReports, ASourceWithManyErrorsShowsTwentyLinesAndTheCountOfTheRest) {
  std::string source;
  // Each line gives exactly one error, so the errors are numbered 1 to 25 like the lines.
  for (int i = 0; i < 25; ++i) source += "HENTT 1\n";
  Write("many.kvs", source);
  Write("c.cases", "-> 1\n");
  const Ran ran = Kviro("test c.cases many.kvs");
  std::string expected = "many.kvs: 0 af 1 bestået (kilden kan ikke oversættes)\n";
  for (int i = 1; i <= 20; ++i) {
    expected += "  many.kvs:" + std::to_string(i) + ":1: ukendt instruktion \"HENTT\"\n";
  }
  // 25 errors less the 20 shown leaves 5. The only case counts as failed although nothing was run.
  expected += "  ... og 5 fejl mere\n0 bestået, 1 fejlet\n";
  EXPECT_EQ(ran.out, expected);
}

TEST_F(CliReports, FeedbackFilesHoldEachHandInsReportForItsStudent) {
  std::filesystem::create_directory(dir_ / "class");
  std::filesystem::create_directory(dir_ / "more");
  Program("class/anna.KVR", kSum);
  Program("class/bo.KVR", kTimes);
  Write("more/anna.kvs", kSum);  // a second anna: anna-2.txt
  Write("c.cases", kCases);
  // The folder fb is not there yet; the run makes it. Both anna hand-ins belong to a student
  // "anna", and the order of the arguments decides which of them gets the plain name.
  const Ran ran = Kviro("test c.cases class more --feedback fb");
  EXPECT_EQ(ran.status, 1) << ran.err;
  EXPECT_EQ(ran.err, "");
  // Feedback is always meant for the student: the hidden case is reduced to its line and score
  // without --for-students, and passed cases are listed without --verbose. The first line is also
  // the mark by which a later run knows the file as its own.
  EXPECT_EQ(ReadAll(dir_ / "fb/bo.txt"),
            "Tilbagemelding fra kviro test\n"
            "class/bo.KVR: 1 af 3 bestået, 2 af 8 point\n"
            "  linje 1 \"to positive tal\" (0 af 1 point, 7 skridt): forkert output: ventede 7, "
            "fik 12\n"
            "  linje 3 \"twice two\" (2 af 2 point, 7 skridt): bestået\n"
            "  linje 6: fejlet (skjult tilfælde, 0 af 5 point)\n"
            "1 bestået, 2 fejlet\n");
  EXPECT_NE(ReadAll(dir_ / "fb/anna.txt").find("class/anna.KVR: 3 af 3"), std::string::npos);
  EXPECT_NE(ReadAll(dir_ / "fb/anna-2.txt").find("more/anna.kvs: 3 af 3"), std::string::npos);
  // A feedback file of an earlier run is written anew; any other file is left as it is.
  Write("fb/bo.txt", "Tilbagemelding fra kviro test\nold\n");
  // Without the feedback heading on its first line this counts as someone else's file.
  Write("fb/anna.txt", "my own notes");
  const Ran again = Kviro("test c.cases class --feedback fb/");
  EXPECT_EQ(again.status, 1);
  // The status proves nothing here, since bo fails cases anyway; the message on standard error is
  // what tells of the refusal. It names fb/anna.txt with a single slash, though the folder was
  // given as "fb/".
  EXPECT_EQ(again.err,
            "kviro test: fb/anna.txt: findes og er ingen tilbagemelding; ikke "
            "overskrevet\n");
  EXPECT_EQ(ReadAll(dir_ / "fb/anna.txt"), "my own notes");
  EXPECT_NE(ReadAll(dir_ / "fb/bo.txt").find("class/bo.KVR: 1 af 3"), std::string::npos);
  // A write that fails keeps the old feedback; a feedback file of two names is written itself,
  // so that both names show the new report.
  std::filesystem::create_hard_link(dir_ / "fb/bo.txt", dir_ / "bo-copy.txt");
  // Cleared away so that the failing write below meets no old file and has to say "intet skrevet".
  std::filesystem::remove(dir_ / "fb/anna.txt");
  EXPECT_EQ(Kviro("test c.cases class/bo.KVR --for-students --feedback fb").status, 1);
  EXPECT_NE(ReadAll(dir_ / "bo-copy.txt").find("class/bo.KVR: 1 af 3"), std::string::npos);
  // A limit of zero makes writes to regular files fail. Grading goes on and the report is printed
  // with full points, yet the status is 1 because the feedback could not be saved.
  EXPECT_EQ(Shell("ulimit -f 0; '" KVIRO_BINARY "' test c.cases class/anna.KVR --feedback fb"),
            "kviro test: fb/anna.txt: fejl under skrivning af tilbagemeldingen (intet skrevet)\n"
            "class/anna.KVR: 3 af 3 bestået, 8 af 8 point\n"
            "3 bestået, 0 fejlet\n"
            "status 1\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "fb/anna.txt"));
  // The same failure with an earlier feedback file in place: now the message must say that the old
  // file is unchanged.
  Write("fb/anna.txt", "Tilbagemelding fra kviro test\nold\n");
  EXPECT_EQ(
      Shell("ulimit -f 0; '" KVIRO_BINARY "' test c.cases class/anna.KVR --feedback fb >/dev/null"),
      "kviro test: fb/anna.txt: fejl under skrivning af tilbagemeldingen (den gamle fil er "
      "uændret)\n"
      "status 1\n");
  EXPECT_EQ(ReadAll(dir_ / "fb/anna.txt"), "Tilbagemelding fra kviro test\nold\n");
  EXPECT_TRUE(LeftTemporaries().empty());
  // Looks in fb itself, because the temporary files are made beside the feedback they will become.
  // rfind from position 0 matches only a name that starts with the prefix.
  for (const auto& e : std::filesystem::directory_iterator(dir_ / "fb")) {
    EXPECT_NE(e.path().filename().string().rfind(".kviro-save-", 0), 0u) << e.path();
  }
}

TEST_F(CliReports, FeedbackIsNeverWrittenOverAGradedFileOrWhereNoFolderIs) {
  std::filesystem::create_directory(dir_ / "fb");
  Program("anna.KVR", kSum);
  Write("c.cases", "3 4 -> 7\n");
  Write("notes", "a file");
  // A feedback file's name that leads to the program graded, or to the case file.
  std::filesystem::create_symlink("../anna.KVR", dir_ / "fb/anna.txt");
  // The student's file name is a symbolic link to the graded program, so writing the feedback
  // would destroy the hand-in. This is refused as a command-line error, status 2.
  const Ran graded = Kviro("test c.cases anna.KVR --feedback fb");
  EXPECT_EQ(graded.status, 2);
  EXPECT_NE(graded.err.find("--feedback må ikke være CASES eller et PROGRAM: fb/anna.txt"),
            std::string::npos)
      << graded.err;
  EXPECT_EQ(ReadAll(dir_ / "anna.KVR").substr(0, 15), "KVIRO DECIMAL\r\n");
  Write("c.txt", "3 4 -> 7\n");
  Program("c.KVR", kSum);
  // With "." as the folder, the feedback for c.KVR would be c.txt, which is the case file itself:
  // a clash by name alone, with no link involved.
  const Ran cases = Kviro("test c.txt c.KVR --feedback .");
  EXPECT_EQ(cases.status, 2);
  EXPECT_EQ(ReadAll(dir_ / "c.txt"), "3 4 -> 7\n");
  // An ordinary file where the folder should be is a failure to write, status 1, not a misuse of
  // the command line. The grading is still reported.
  const Ran file = Kviro("test c.cases anna.KVR --feedback notes");
  EXPECT_EQ(file.status, 1);
  EXPECT_NE(file.err.find("notes: er ingen mappe"), std::string::npos) << file.err;
  EXPECT_EQ(file.out, "anna.KVR: 1 af 1 bestået\n1 bestået, 0 fejlet\n");
  // Feedback is a set of files, so "-" cannot stand for standard output here.
  const Ran dash = Kviro("test c.cases anna.KVR --feedback -");
  EXPECT_EQ(dash.status, 2);
}

TEST_F(CliReports, ASignalWhileTheFeedbackIsWrittenLeavesNoTemporaryFile) {
  std::filesystem::create_directory(dir_ / "class");
  std::filesystem::create_directory(dir_ / "fb");
  Program("class/s0.KVR", kSum);
  // Thousands of hand-ins make the writing last long enough for the shell loop to see a temporary
  // file and send the signal in the middle of it.
  for (int i = 1; i < 3000; ++i) {
    std::filesystem::copy_file(dir_ / "class/s0.KVR",
                               dir_ / ("class/s" + std::to_string(i) + ".KVR"));
  }
  Write("c.cases", "3 4 -> 7\n");
  // The signal comes once the batch's temporary files are there (or, on a fast machine, after
  // the batch is done: then there is nothing to leave either).
  const std::string shell = Shell(
      "'" KVIRO_BINARY
      "' test c.cases class --feedback fb >/dev/null & p=$!; "
      "for i in $(seq 1 2000); do ls -a fb | grep -q kviro-save && break; sleep 0.001; done; "
      "kill -TERM $p; { wait $p; } 2>/dev/null; echo \"ended $?\"; ls -a fb | grep -c kviro-save");
  // 143 is 128 + 15, ended by SIGTERM. The "0" is grep's count of temporary files left, and the
  // final status 1 is also grep's, which exits so when nothing matches; it is not the status of
  // kviro.
  EXPECT_TRUE(shell == "ended 143\n0\nstatus 1\n" || shell == "ended 0\n0\nstatus 1\n") << shell;
}

TEST_F(CliReports, GradescopeResultsForOneHandIn) {
  Program("bo.KVR", kTimes);
  Write("c.cases", kCases);
  const Ran ran = Kviro("test c.cases bo.KVR --gradescope results.json");
  EXPECT_EQ(ran.status, 1);
  // The score is the sum of the tests, 0 + 2 + 0. Students read these results, so the hidden case
  // is masked even without --for-students. Its visibility is still "visible", so the points lost
  // on it can be seen.
  EXPECT_EQ(ReadAll(dir_ / "results.json"),
            "{\"score\":2,\"output\":\"bo.KVR: 1 af 3 bestået\",\"tests\":[\n"
            "{\"name\":\"linje 1 \\\"to positive tal\\\"\",\"score\":0,\"max_score\":1,"
            "\"status\":\"failed\",\"output\":\"forkert output: ventede 7, fik 12\","
            "\"visibility\":\"visible\"},\n"
            "{\"name\":\"linje 3 \\\"twice two\\\"\",\"score\":2,\"max_score\":2,\"status\":"
            "\"passed\",\"output\":\"bestået\",\"visibility\":\"visible\"},\n"
            "{\"name\":\"linje 6\",\"score\":0,\"max_score\":5,\"status\":\"failed\",\"output\":"
            "\"fejlet (skjult tilfælde)\",\"visibility\":\"visible\"}\n"
            "]}\n");
  // The fields Gradescope documents, of the types it documents.
  const std::string check = Shell(
      "python3 -c 'import json,sys; r=json.load(open(\"results.json\")); "
      "assert isinstance(r[\"score\"],(int,float)); "
      "assert all(set(t)<={\"name\",\"score\",\"max_score\",\"status\",\"output\",\"visibility\"} "
      "and isinstance(t[\"name\"],str) and isinstance(t[\"output\"],str) and "
      "t[\"visibility\"] in (\"hidden\",\"after_due_date\",\"after_published\",\"visible\") and "
      "t[\"status\"] in (\"passed\",\"failed\") and 0<=t[\"score\"]<=t[\"max_score\"] "
      "for t in r[\"tests\"]); print(\"ok\")'");
  // A failed assert would end python3 before it prints, so "ok" with status 0 means that an
  // independent parser read the file and each check held.
  EXPECT_EQ(check, "ok\nstatus 0\n");
  // A source that does not assemble scores 0 with the reason on every test.
  Write("bad.kvs", "HENTT\n");
  // With "-" the JSON takes the place of the text report on standard output. The assembler's
  // message with its position stands once, in the top output; the tests carry only the short
  // reason.
  EXPECT_EQ(Kviro("test c.cases bad.kvs --gradescope -").out,
            "{\"score\":0,\"output\":\"bad.kvs: 0 af 3 bestået (kilden kan ikke oversættes)\\n"
            "bad.kvs:1:1: ukendt instruktion \\\"HENTT\\\"\",\"tests\":[\n"
            "{\"name\":\"linje 1 \\\"to positive tal\\\"\",\"score\":0,\"max_score\":1,\"status\":"
            "\"failed\",\"output\":\"kilden kan ikke oversættes\",\"visibility\":\"visible\"},\n"
            "{\"name\":\"linje 3 \\\"twice two\\\"\",\"score\":0,\"max_score\":2,\"status\":"
            "\"failed\",\"output\":\"kilden kan ikke oversættes\",\"visibility\":\"visible\"},\n"
            "{\"name\":\"linje 6\",\"score\":0,\"max_score\":5,\"status\":\"failed\",\"output\":"
            "\"kilden kan ikke oversættes\",\"visibility\":\"visible\"}\n"
            "]}\n");
  // Several hand-ins are a command-line error, a folder of them too.
  std::filesystem::create_directory(dir_ / "two");
  Program("two/a.KVR", kSum);
  Program("two/b.KVR", kSum);
  // The same program named twice counts as two hand-ins, and a folder counts by what it holds.
  for (const char* args :
       {"test c.cases bo.KVR bo.KVR --gradescope r.json", "test c.cases two --gradescope r.json"}) {
    const Ran several = Kviro(args);
    EXPECT_EQ(several.status, 2) << args;
    EXPECT_NE(several.err.find("--gradescope skriver for én aflevering, men der er 2"),
              std::string::npos)
        << several.err;
    // The refusal comes before the output file is made.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "r.json"));
  }
}

TEST_F(CliReports, JunitXmlForAnyNumberOfHandIns) {
  std::filesystem::create_directory(dir_ / "class");
  Program("class/sum.KVR", kSum);
  Program("class/times.KVR", kTimes);
  Write("class/bad.kvs", "HENTT\n");
  // Names with the characters XML gives meaning to, one it does not allow, and a control.
  Program("class/<a&b>\"'.KVR", kSum);
  // The bytes EF BF BE are U+FFFE, which XML 1.0 does not allow even as a character reference. It
  // is therefore spelled out as <U+FFFE>, with its angle brackets escaped, and the control
  // character becomes \x01.
  Program("class/nul\x01\xEF\xBF\xBE.KVR", kSum);
  Write("c.cases", kCases);
  const Ran ran = Kviro("test c.cases class --junit out.xml");
  EXPECT_EQ(ran.status, 1) << ran.err;
  const std::string xml = ReadAll(dir_ / "out.xml");
  // Five hand-ins of three cases give 15 tests. A case that ran and went wrong is a failure, two
  // of them from times.KVR; a case that could not run because its source does not assemble is an
  // error, three from bad.kvs. The ids follow the sorted names, where "<" comes before "b".
  const std::vector<std::string> parts = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<testsuites name=\"kviro test\" tests=\"15\" failures=\"2\" errors=\"3\" time=\"0\">\n",
      "  <testsuite name=\"class/&lt;a&amp;b&gt;&quot;&apos;.KVR\" id=\"0\" tests=\"3\" "
      "failures=\"0\" errors=\"0\" skipped=\"0\" time=\"0\">\n",
      "  <testsuite name=\"class/bad.kvs\" id=\"1\" tests=\"3\" failures=\"0\" errors=\"3\" "
      "skipped=\"0\" time=\"0\">\n"
      "    <properties>\n"
      "      <property name=\"score\" value=\"0\"/>\n"
      "      <property name=\"max_score\" value=\"8\"/>\n"
      "      <property name=\"status\" value=\"not-assembled\"/>\n"
      "    </properties>\n"
      "    <testcase name=\"linje 1 &quot;to positive tal&quot;\" classname=\"bad\" time=\"0\">\n"
      "      <error message=\"kilden kan ikke oversættes\" type=\"not-assembled\"/>\n"
      "    </testcase>\n",
      "    <system-out>class/bad.kvs:1:1: ukendt instruktion &quot;HENTT&quot;\n</system-out>\n",
      "  <testsuite name=\"class/nul\\x01&lt;U+FFFE&gt;.KVR\"",
      "    <testcase name=\"linje 3 &quot;twice two&quot;\" classname=\"times\" time=\"0\"/>\n"
      "    <testcase name=\"linje 6 &quot;nothing at all&quot;\" classname=\"times\" time=\"0\">\n"
      "      <failure message=\"MULT udført i celle 3, skridt 4\" type=\"forbidden-instruction\">"
      "MULT udført i celle 3, skridt 4</failure>\n"
      "    </testcase>\n",
      "</testsuites>\n",
  };
  for (const std::string& part : parts) {
    EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
  }
  // The counts agree with the elements, and the file is valid against the format's schema.
  EXPECT_EQ(Shell("xmllint --xpath 'count(//testcase)' out.xml; "
                  "xmllint --xpath 'count(//failure)' out.xml; "
                  "xmllint --xpath 'count(//error)' out.xml; "
                  "xmllint --noout --schema '" +
                  JunitSchema() + "' out.xml"),
            "15\n2\n3\nout.xml validates\nstatus 0\n");
  // For students a hidden case says no more than that it failed.
  const Ran students = Kviro("test c.cases class/times.KVR --for-students --junit -");
  // The type is masked to "failed" along with the message, since "forbidden-instruction" would
  // give the reason away just as well.
  EXPECT_NE(students.out.find("    <testcase name=\"linje 6\" classname=\"times\" time=\"0\">\n"
                              "      <failure message=\"fejlet (skjult tilfælde)\" "
                              "type=\"failed\">fejlet (skjult tilfælde)</failure>\n"),
            std::string::npos)
      << students.out;
  EXPECT_EQ(students.out.find("nothing"), std::string::npos);
}

TEST_F(CliReports, TheNewReportsWriteWhereTheCsvMayWrite) {
  Program("SUM.KVR", kSum);
  Write("cases.txt", "3 4 -> 7\n");
  Write("old.xml", "OLD");
  Write("old.json", "OLD");
  struct Case {
    const char* args;
    int status;
    const char* err;
  };
  // Outputs that would overwrite an input or each other, and options used wrongly, give status 2;
  // a file that cannot be created gives 1. The clashes are found by file and not by spelling:
  // SUM.kvr means the program SUM.KVR, and ./a.xml is a.xml.
  const std::vector<Case> cases = {
      {"--junit cases.txt", 2, "--junit må ikke være CASES eller et PROGRAM: cases.txt"},
      {"--gradescope SUM.kvr", 2, "--gradescope må ikke være CASES eller et PROGRAM: SUM.kvr"},
      {"--junit a.xml --csv ./a.xml", 2, "--csv og --junit kan ikke skrive samme fil: a.xml"},
      {"--junit - --gradescope -", 2, "kun én af --json, --csv -, --junit - og --gradescope -"},
      {"--junit - --json", 2, "kun én af --json, --csv -, --junit - og --gradescope -"},
      {"--junit", 2, "--junit mangler sin FIL"},
      {"--gradescope=", 2, "--gradescope mangler sin FIL"},
      {"--feedback", 2, "--feedback mangler sin MAPPE"},
      {"--junit a.xml --junit b.xml", 2, "--junit kan kun gives én gang"},
      {"--junit nodir/a.xml", 1, "nodir/a.xml: JUnit-filen kan ikke oprettes"},
  };
  for (const Case& c : cases) {
    const Ran ran = Kviro("test cases.txt SUM.KVR " + std::string(c.args));
    EXPECT_EQ(ran.status, c.status) << c.args;
    EXPECT_NE(ran.err.find(c.err), std::string::npos) << c.args << "\n" << ran.err;
  }
  // Several of the refused command lines name a.xml; none may have created it.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.xml"));
  EXPECT_EQ(ReadAll(dir_ / "cases.txt"), "3 4 -> 7\n");
  // A write that fails keeps the old file, and says so; standard input's file is refused.
  EXPECT_EQ(Shell("ulimit -f 0; '" KVIRO_BINARY
                  "' test cases.txt SUM.KVR --junit old.xml --gradescope old.json"),
            "kviro test: old.xml: fejl under skrivning af JUnit-filen (den gamle fil er uændret)\n"
            "kviro test: old.json: fejl under skrivning af Gradescope-filen (den gamle fil er "
            "uændret)\n"
            "SUM.KVR: 1 af 1 bestået\n"
            "1 bestået, 0 fejlet\n"
            "status 1\n");
  EXPECT_EQ(ReadAll(dir_ / "old.xml"), "OLD");
  EXPECT_EQ(ReadAll(dir_ / "old.json"), "OLD");
  // The same target without the limit is replaced, which shows that the failure above came from
  // the limit alone.
  EXPECT_EQ(Kviro("test cases.txt SUM.KVR --junit old.xml").status, 0);
  EXPECT_NE(ReadAll(dir_ / "old.xml").find("<testsuite name=\"SUM.KVR\""), std::string::npos);
  Write("in.xml", "3 4 -> 7\n");
  // The shell opened in.xml as standard input, so its name is not among CASES or PROGRAM; the
  // clash can only be seen by comparing the output with the open input.
  EXPECT_EQ(Shell("'" KVIRO_BINARY "' test - SUM.KVR --junit in.xml < in.xml"),
            "kviro test: --junit må ikke være filen på standardinddata: in.xml\n"
            "Se: kviro help test\n"
            "status 2\n");
  // A device is written as it is.
  EXPECT_EQ(Shell("'" KVIRO_BINARY "' test cases.txt SUM.KVR --junit /dev/null --gradescope "
                  "/dev/stdout | head -c 11"),
            "{\"score\":1,status 0\n");
  // In the device check above, head passes on just the first 11 bytes, {"score":1, with no
  // newline, so the status line follows directly; that status is the one of head, the last command
  // of the pipe.
  EXPECT_TRUE(LeftTemporaries().empty());
}

}  // namespace
}  // namespace kviro::test
