// `kviro run` from the built binary: outputs and exit statuses, the step limit, input that runs
// out or is no number, refused files, the trace and the final save.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_helpers.h"

namespace kviro::test {
namespace {

// Runs command lines against the built binary and compares exit status, standard output, standard
// error and written files with expected text. A test that needs programs puts them in its
// directory dir_ first, since the commands name them by relative path, and then calls Kviro, which
// hands back status, out and err. Where the standard streams need special wiring, a shell script
// or std::system takes its place. The program texts below are shared between tests, and step
// limits, traces and saved states are counted from their instructions, so a change to one of them
// shifts those numbers too.
class CliRun : public CliTest {};

// Small programs as assembler source.
const char* const kSum = "IND 10\nIND 11\nHENT 10\nADD 11\nGEM 12\nUD 12\nSTOP\n@ 10\n0\n0\n0\n";
// Has no data section, unlike kSum: IND fills cells 10 and 11 and GEM fills cell 12 before
// anything reads them. The quotient drops its fraction towards zero, so 7,2 gives 3 and -7,2 gives
// -3.
const char* const kDivide = "IND 10\nIND 11\nHENT 10\nDIV 11\nGEM 12\nUD 12\nSTOP\n";
// Jumps to itself in cell 0 and never reaches a STOP, so only the step limit can end it.
const char* const kLoop = "HOP 0\n";
// Prints the number read and counts down to 0, leaving through HNEG once A is -1. IND takes one
// step and a full round six, so with input 3 and a limit of 8 the steps are IND, six for the round
// that prints 3, and the UD that prints 2. STOP lies in cell 7 and the constant one in cell 21,
// right after the counter.
const char* const kCountDown =
    "IND 20\nloop: UD 20\nHENT 20\nSUB one\nGEM 20\nHNEG end\nHOP loop\nend: STOP\n@ 20\n0\n"
    "one: 1\n";

// One table covers number syntax, the two ways to give input, limits and file errors; the rows
// only read the four programs written here, so their order does not matter.
TEST_F(CliRun, ProgramsGiveTheirOutputsAndExitStatuses) {
  Program("SUM.KVR", kSum);
  Program("DIV.KVR", kDivide);
  Program("LOOP.KVR", kLoop);
  Program("DOWN.KVR", kCountDown);
  struct Case {
    // All that follows the binary's name, subcommand included, so the workbench rows can leave the
    // subcommand out.
    std::string args;
    std::string input;
    // In these rows 0 is a normal STOP, 1 a file that cannot be read, 2 a bad argument or input
    // value, 3 division by zero, 4 input that ran out and 5 the step limit.
    int status;
    std::string out;
    // A piece that standard error must contain; when empty, standard error must be empty as well.
    std::string errHolds;
  };
  // Many rows come in pairs around a boundary. kSum takes 7 steps and prints in the sixth, so a
  // limit of 7 ends with status 0, while 6 gives status 5 with the sum already printed. A limit of
  // 1000000000 is accepted and one more is refused. A bad text of 20 characters is quoted whole
  // and one of 21 is cut, counted in characters and not bytes, as the row of two-byte letters
  // shows. The sum of 9999 and 1 comes out as 0 without an error.
  const std::vector<Case> cases = {
      {"run SUM.KVR --input 3,4", "", 0, "7\n", ""},
      {"run sum.kvr --input=3,4", "", 0, "7\n", ""},
      {"run sum --input=3,4", "", 0, "7\n", ""},
      {"run SUM.KVR --input ' -5 , 2 '", "", 0, "-3\n", ""},
      {"run SUM.KVR --input 9999,1", "", 0, "0\n", ""},
      {"run SUM.KVR --input +7,-0", "", 0, "7\n", ""},
      {"run SUM.KVR --input +7,-", "", 2, "", "\"-\" er ikke et helt tal"},
      {"run SUM.KVR --input 99999,0", "", 2, "", "\"99999\" ligger uden for -9999..9999"},
      {"run SUM.KVR", "3\n4\n", 0, "7\n", ""},
      {"run SUM.KVR", "  3 \r\n4", 0, "7\n", ""},
      // A lone CR ends a line as LF and CR LF do; two CRs are two line ends.
      {"run SUM.KVR", "3\r4\r", 0, "7\n", ""},
      {"run SUM.KVR", "3\r\n\n", 2, "", "input \"\" er ikke et helt tal"},
      {"run SUM.KVR", "3\r\r4\n", 2, "", "input \"\" er ikke et helt tal"},
      // What shows as nothing or turns the line around is named by its code.
      {"run SUM.KVR", "7\xE2\x80\x8B\n", 2, "", "input \"7<U+200B>\" er ikke et helt tal"},
      // A byte order mark at the start of the input (a file saved so) is passed over, as in
      // sources and case files; anywhere else it is named.
      {"run SUM.KVR",
       "\xEF\xBB\xBF"
       "3\n4\n",
       0, "7\n", ""},
      {"run SUM.KVR",
       "3\n\xEF\xBB\xBF"
       "4\n",
       2, "", "input \"<U+FEFF>4\" er ikke et helt tal"},
      // A minus sign pasted from a handout is no minus.
      {"run SUM.KVR", "3\n\u22124\n", 2, "",
       "input \"\u22124\" er ikke et helt tal -9999..9999 (\"\u2212\" er U+2212, ikke et minus: "
       "skriv -)\n"},
      {"run SUM.KVR --input 3,\u22124", "", 2, "",
       "--input: \"\u22124\" er ikke et helt tal -9999..9999 (\"\u2212\" er U+2212, ikke et "
       "minus: skriv -)\n"},
      {"run SUM.KVR",
       "\xE2\x80\xAE"
       "12\n",
       2, "", "input \"<U+202E>12\" er ikke et helt tal"},
      {"run SUM.KVR --input 3", "", 4, "", "input slap op ved IND 11 i celle 1 (efter 1 tal)"},
      {"run SUM.KVR", "3\n", 4, "", "input slap op ved IND 11 i celle 1 (efter 1 tal)"},
      {"run SUM.KVR", "", 4, "", "input slap op ved IND 10 i celle 0 (efter 0 tal)"},
      {"run SUM.KVR --input ''", "", 4, "", "input slap op ved IND 10 i celle 0 (efter 0 tal)"},
      {"run SUM.KVR --input 3,x4", "", 2, "", "\"x4\" er ikke et helt tal"},
      {"run SUM.KVR --input 3,123456", "", 2, "", "\"123456\""},
      {"run SUM.KVR --input 3,", "", 2, "", "\"\" er ikke et helt tal"},
      {"run SUM.KVR", "3\nfire\n", 2, "", "input \"fire\" er ikke et helt tal"},
      {"run SUM.KVR", "3\n\n", 2, "", "input \"\" er ikke et helt tal"},
      // A long text that is no number is quoted by its first 20 characters.
      {"run SUM.KVR", std::string(1000, '0') + "\n", 2, "",
       "kviro run: input \"00000000000000000000...\" er ikke et helt tal -9999..9999\n"},
      {"run SUM.KVR", "3\n" + std::string(21, 'x') + "\n", 2, "",
       "kviro run: input \"xxxxxxxxxxxxxxxxxxxx...\" er ikke et helt tal -9999..9999\n"},
      {"run SUM.KVR", std::string(20, 'x') + "\n", 2, "",
       "kviro run: input \"xxxxxxxxxxxxxxxxxxxx\" er ikke et helt tal -9999..9999\n"},
      {"run SUM.KVR", "ææææææææææææææææææææææ\n", 2, "",
       "kviro run: input \"ææææææææææææææææææææ...\" er ikke et helt tal -9999..9999\n"},
      {"run SUM.KVR", std::string(5000, '1'), 2, "",
       "kviro run: input \"11111111111111111111...\" er ikke et helt tal -9999..9999\n"},
      {"run SUM.KVR --input 1," + std::string(30, '7'), "", 2, "",
       "kviro run: --input: \"77777777777777777777...\" ligger uden for -9999..9999\n"},
      {"run DIV.KVR --input 7,2", "", 0, "3\n", ""},
      {"run DIV.KVR --input -7,2", "", 0, "-3\n", ""},
      {"run DIV.KVR --input 7,0", "", 3, "DIVISION MED 0\n", ""},
      {"run DOWN.KVR --input 3", "", 0, "3\n2\n1\n0\n", ""},
      {"run LOOP.KVR --max-steps 1000", "", 5, "", "stoppet efter 1000 skridt"},
      {"run LOOP.KVR --max-steps 0", "", 5, "", "stoppet efter 0 skridt"},
      {"run DOWN.KVR --input 3 --max-steps 8", "", 5, "3\n2\n", "stoppet efter 8 skridt"},
      // STOP as the very last step allowed ends the program normally.
      {"run SUM.KVR --input 1,1 --max-steps 7", "", 0, "2\n", ""},
      {"run SUM.KVR --input 1,1 --max-steps 6", "", 5, "2\n", "stoppet efter 6 skridt"},
      {"run MISSING.KVR", "", 1, "", "MISSING.KVR: filen findes ikke"},
      {"run nodir/X.KVR", "", 1, "", "nodir/X.KVR: katalogstien findes ikke"},
      {"run .", "", 1, "", ".: filen kan ikke åbnes"},
      {"run", "", 2, "", "PROGRAM mangler"},
      {"run SUM.KVR LOOP.KVR", "", 2, "", "kun ét PROGRAM"},
      {"run SUM.KVR --max-steps -1", "", 2, "", "--max-steps: \"-1\""},
      {"run LOOP.KVR --max-steps 1000000001", "", 2, "",
       "kviro run: --max-steps: \"1000000001\" er over grænsen på 1000000000 skridt"},
      {"run LOOP.KVR --max-steps=99999999999999999999999", "", 2, "",
       "kviro run: --max-steps: \"99999999999999999999999\" er over grænsen på 1000000000 skridt"},
      {"run SUM.KVR --input 1,2 --max-steps 1000000000", "", 0, "3\n", ""},
      {"run SUM.KVR --max-steps", "", 2, "", "--max-steps mangler"},
      {"run SUM.KVR --fast", "", 2, "", "ukendt tilvalg: --fast"},
      // The workbench started with a program it cannot read says why before the screen.
      {"MISSING.KVR", "", 1, "", "kviro: MISSING.KVR: filen findes ikke"},
      {"--mono nodir/X.KVR", "", 1, "", "kviro: nodir/X.KVR: katalogstien findes ikke"},
      {"SUM.KVR LOOP.KVR", "", 2, "", "kun ét PROGRAM"},
  };
  for (const Case& c : cases) {
    const Ran ran = Kviro(c.args, c.input);
    EXPECT_EQ(ran.status, c.status) << c.args << "\n" << ran.err;
    // Compared whole, so output printed before a run was stopped counts too, and an error text
    // that strayed to standard output would fail the row.
    EXPECT_EQ(ran.out, c.out) << c.args;
    if (c.errHolds.empty()) {
      EXPECT_EQ(ran.err, "") << c.args;
    } else {
      EXPECT_NE(ran.err.find(c.errHolds), std::string::npos) << c.args << "\n" << ran.err;
      // A failure during or before the run must be a single line; status 2 is exempt and may print
      // more than the one message.
      if (c.status != 2) {
        EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
      }
    }
  }
}

// Tests the timing as well as the result, which input from a file or a closed pipe could not show.
TEST_F(CliRun, AnAnswerEndedByACarriageReturnIsTakenAtOnce) {
  // Each number is written only once the one before has come out: a run that waited for the
  // character after a CR would wait for ever (timeout ends it with 124).
  Program("ECHO.KVR", "IND 10\nUD 10\nIND 10\nUD 10\nSTOP\n");
  // Opening a fifo blocks until its other end is opened. The background run opens in and then out,
  // so the script must open descriptors 3 and 4 in that same order, or both sides would wait for
  // each other. Closing 3 ends the input, and wait fetches the run's status, which the script
  // passes on after printing both answers.
  Write("talk.sh",
        "mkfifo in out\n"
        "timeout 10 '" KVIRO_BINARY
        "' run ECHO.KVR <in >out & pid=$!\n"
        "exec 3>in 4<out\n"
        "printf '5\\r' >&3; read -r -t 5 a <&4\n"
        "printf '6\\r' >&3; read -r -t 5 b <&4\n"
        "exec 3>&-; wait $pid; s=$?; exec 4<&-; rm in out\n"
        "echo \"$a $b\"; exit $s\n");
  // The script itself prints only the two answers; the status line is added by Shell.
  EXPECT_EQ(Shell("bash talk.sh"), "5 6\nstatus 0\n");
}

TEST_F(CliRun, ARefusedFileNamesWhatIsWrong) {
  // A valid file that the cases below damage in one place each. The first line takes 15 bytes with
  // its CR LF and the second 5, so the cells start at offset 20, and cell n stands on line n + 3.
  std::string good = "KVIRO DECIMAL\r\n0 0\r\n";
  for (int i = 0; i < 100; ++i) good += std::to_string(i) + " 0\r\n";
  struct Case {
    std::string bytes;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"kviro decimal" + good.substr(13), "første linje er ikke \"KVIRO DECIMAL\""},
      {"KVIRO DECIMAL\r\n0 100\r\n" + good.substr(20), "linje 2 (A og P) er ikke gyldig"},
      {good.substr(0, good.find("\r\n42 ")) + "\r\n42 x\r\n" +
           good.substr(good.find("\r\n43 ") + 2),
       "linjen for celle 42 (linje 45) er ikke gyldig"},
      {std::string(3 << 20, 'K'), "første linje er ikke"},
      {"", "første linje er ikke"},
  };
  for (const Case& c : cases) {
    Write("BAD.KVR", c.bytes);
    const Ran ran = Kviro("run BAD.KVR");
    EXPECT_EQ(ran.status, 1);
    // rfind with position 0 matches only at the start, so this demands the prefix while the reason
    // may follow anywhere after it.
    EXPECT_EQ(ran.err.rfind("kviro run: BAD.KVR: data ikke brugbare: ", 0), 0u) << ran.err;
    EXPECT_NE(ran.err.find(c.reason), std::string::npos) << ran.err;
    EXPECT_EQ(ran.out, "");
  }
}

TEST_F(CliRun, TheTraceHasOneLinePerInstruction) {
  Program("SUM.KVR", kSum);
  const Ran ran = Kviro("run SUM.KVR --input 5,-7 --trace T.TXT");
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "-2\n");
  // A and P are shown as they stand after the step, so the first instruction, at address 00,
  // already shows P as 01. The IND column holds the value read and the UD column the value
  // written; 5 and -7 give -0002.
  EXPECT_EQ(ReadAll(dir_ / "T.TXT"),
            "  skridt  adr    ord  instruktion      A   P    IND     UD\n"
            "       *  start med A = 0 og P = 00\n"
            "       1  00    0810  IND  10       0000  01   0005\n"
            "       2  01    0811  IND  11       0000  02  -0007\n"
            "       3  02    0210  HENT 10       0005  03\n"
            "       4  03    0411  ADD  11      -0002  04\n"
            "       5  04    0312  GEM  12      -0002  05\n"
            "       6  05    0912  UD   12      -0002  06         -0002\n"
            "       7  06    0100  STOP 00      -0002  07\n"
            "       *  STOP efter 7 skridt\n");
  // A word that is no instruction executes as TOM; the trace says so.
  Program("ODD.KVR", "-1234\n1305\nSTOP\n");
  // With - as its file name the trace goes to standard error, apart from the program's own output.
  const Ran odd = Kviro("run ODD.KVR --trace -");
  EXPECT_EQ(odd.err,
            "  skridt  adr    ord  instruktion      A   P    IND     UD\n"
            "       *  start med A = 0 og P = 00\n"
            "       1  00   -1234  TOM  34       0000  01\n"
            "       2  01    1305  TOM  05       0000  02\n"
            "       3  02    0100  STOP 00       0000  03\n"
            "       *  STOP efter 3 skridt\n");
  const Ran refused = Kviro("run SUM.KVR --input 1,2 --trace nodir/T.TXT");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("sporfilen kan ikke oprettes"), std::string::npos);
  // /dev/full can be opened but refuses what is written to it, so this reaches the write error,
  // where the missing directory above already failed at creation.
  const Ran full = Kviro("run SUM.KVR --input 1,2 --trace /dev/full");
  EXPECT_EQ(full.status, 1) << full.err;
  EXPECT_NE(full.err.find("fejl under skrivning af sporfilen"), std::string::npos) << full.err;
}

TEST_F(CliRun, SaveWritesTheFinalStateSafely) {
  Program("SUM.KVR", kSum);
  const Ran ran = Kviro("run SUM.KVR --input 20,22 --save OUT.KVR");
  EXPECT_EQ(ran.status, 0) << ran.err;
  // The expected state is built from the assembled source plus what the run changes: the two
  // inputs, their sum in cell 12 and in A, and P one past the STOP in cell 6. The other cells must
  // come back untouched.
  MachineState expected = Assemble(kSum).state;
  expected.memory[10] = 20;
  expected.memory[11] = 22;
  expected.memory[12] = 42;
  expected.A = 42;
  expected.P = 7;
  // The save format writes plain numbers without padding, A and P on the second line and then one
  // line per cell, with CR LF throughout.
  std::string text = "KVIRO DECIMAL\r\n42 7\r\n";
  for (int i = 0; i < 100; ++i) {
    text += std::to_string(i) + " " + std::to_string(expected.memory[i]) + "\r\n";
  }
  EXPECT_EQ(ReadAll(dir_ / "OUT.KVR"), text);
  // A file that cannot be replaced keeps its old bytes; the run's status becomes 1. (A file
  // the user may write is written in place even in a read-only directory: this one may not.)
  Write("KEEP.KVR", "old");
  std::filesystem::create_directory(dir_ / "ro");
  Write("ro/KEEP.KVR", "old");
  std::filesystem::permissions(dir_ / "ro/KEEP.KVR", std::filesystem::perms::owner_read);
  // Read and execute stay on so that ReadAll can still reach the file below, while without write
  // permission no file can be created in the directory or renamed into it.
  std::filesystem::permissions(
      dir_ / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (geteuid() != 0) {  // permissions do not hold back root
    const Ran ro = Kviro("run SUM.KVR --input 1,2 --save ro/KEEP.KVR");
    EXPECT_EQ(ro.status, 1);
    EXPECT_NE(ro.err.find("ro/KEEP.KVR: fejl"), std::string::npos) << ro.err;
    EXPECT_EQ(ReadAll(dir_ / "ro/KEEP.KVR"), "old");
  }
  const Ran full = Kviro("run SUM.KVR --input 1,2 --save /dev/full");
  EXPECT_EQ(full.status, 1);
  // The sum still reaches standard output, so a failed save changes the status but does not
  // swallow the result.
  EXPECT_EQ(full.out, "3\n");
}

TEST_F(CliRun, AFullStandardOutputIsAFailureAndTheStateIsSavedAllTheSame) {
  Program("DOWN.KVR", kCountDown);
  // Written out as a shell command because standard output itself has to be /dev/full, leaving
  // only the status and the saved file to check.
  const std::string command = "cd '" + dir_.string() +
                              "' && '" KVIRO_BINARY
                              "' run DOWN.KVR --input 50 --save OUT.KVR >/dev/full 2>/dev/null";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(ReadAll(dir_ / "OUT.KVR").substr(0, 21), "KVIRO DECIMAL\r\n-1 8\r\n");
}

TEST_F(CliRun, HelpTextsForEverySubcommand) {
  for (const char* sub : {"run", "test", "asm", "dis"}) {
    const Ran help = Kviro(std::string("help ") + sub);
    // Both ways of asking must give the same text, so checking the opening words of one is enough.
    const Ran option = Kviro(std::string(sub) + " --help");
    EXPECT_EQ(help.status, 0) << sub;
    EXPECT_EQ(help.out, option.out) << sub;
    EXPECT_EQ(help.out.rfind(std::string("Brug: kviro ") + sub, 0), 0u) << help.out;
  }
  const Ran all = Kviro("--help");
  EXPECT_EQ(all.status, 0);
  for (const char* sub : {"kviro run", "kviro test", "kviro asm", "kviro dis", "kviro help"}) {
    EXPECT_NE(all.out.find(sub), std::string::npos) << sub;
  }
  // An unknown topic counts as a usage error, not as a request for the general help.
  EXPECT_EQ(Kviro("help nothing").status, 2);
}

}  // namespace
}  // namespace kviro::test
