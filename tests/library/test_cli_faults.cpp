// Attacks on `kviro run` and `kviro asm` from the built binary: signals during a traced run,
// two names for one output, an input line with no end, outputs over the file standard input
// reads, a trace on standard output, and the option values and "--" of the command line.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_helpers.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

class CliFaults : public CliTest {
 protected:
  // The binary, quoted for the shell.
  static std::string Binary() { return "'" KVIRO_BINARY "'"; }
};

// Shell lines that wait at most 10 s for the job $pid to end, then end it by SIGKILL (status
// 137), and leave its status in $s.
const char* const kWaitForThePid =
    "n=0; while kill -0 $pid 2>/dev/null && [ $n -lt 1000 ]; do sleep 0.01; n=$((n+1)); done; "
    "kill -KILL $pid 2>/dev/null; wait $pid; s=$?; ";

// Whether the tests' own process ignores a signal (as nohup has SIGHUP ignored): the programs
// it starts then ignore it too, and a signal ignored at the start stays ignored.
bool IgnoredHere(int sig) {
  struct sigaction now {};
  return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

const char* const kSum = "IND 10\nIND 11\nHENT 10\nADD 11\nGEM 12\nUD 12\nSTOP\n";
const char* const kOutputLoop = "loop: UD 5\nHOP loop\n";

TEST_F(CliFaults, EverySignalThatEndsATracedRunRemovesItsTemporaryFile) {
  Program("IND.KVR", "IND 10\nSTOP\n");
  Write("T.TXT", "old trace");
  // (INT and QUIT cannot be tried here: a job the shell starts in the background ignores them,
  // and a signal ignored at the start stays ignored.)
  const std::vector<int> signals = {SIGHUP,  SIGTERM, SIGPIPE,   SIGUSR1, SIGUSR2,  SIGALRM,
                                    SIGXCPU, SIGPROF, SIGVTALRM, SIGIO,   SIGRTMIN, SIGRTMAX,
                                    SIGSEGV, SIGABRT, SIGBUS,    SIGSYS};
  for (const int s : signals) {
    if (IgnoredHere(s)) {
      std::printf("signal %d is ignored here (nohup?) and cannot end a run: not tried\n", s);
      continue;
    }
    // The run waits at IND for a line from a pipe that gets none; once its temporary file is
    // there (at most 10 s), the signal is sent, and the run has 10 s to end.
    const std::string shell =
        Shell("rm -f f; mkfifo f; " + Binary() +
              " run IND.KVR --trace T.TXT <f & pid=$!; exec 3>f; n=0; "
              "while [ -z \"$(ls -A | grep kviro-save)\" ] && [ $n -lt 1000 ]; do sleep 0.01; "
              "n=$((n+1)); done; kill -" +
              std::to_string(s) + " $pid; " + kWaitForThePid + "exec 3>&-; rm f; (exit $s)");
    EXPECT_NE(shell.find("status " + std::to_string(128 + s) + "\n"), std::string::npos)
        << s << "\n"
        << shell;
    EXPECT_EQ(ReadAll(dir_ / "T.TXT"), "old trace") << s;
    EXPECT_EQ(LeftTemporaries(), std::vector<std::string>()) << s;
  }
}

TEST_F(CliFaults, ProgramFilesGoToDevicesAndPipesAsTheTraceDoes) {
  Program("SUM.KVR", kSum);
  Write("s.kvs", kSum);
  const std::string assembled = ReadAll(dir_ / "SUM.KVR");
  ASSERT_EQ(Kviro("run SUM.KVR --input 3,4 --save END.KVR").status, 0);
  const std::string saved = ReadAll(dir_ / "END.KVR");
  struct Case {
    std::string args;
    std::string out;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"asm s.kvs -o /dev/stdout", assembled, ""},
      {"asm s.kvs -o /dev/stderr", "", assembled},
      {"asm s.kvs -o /dev/null", "", ""},
      // The file standard output was sent to is written through it, not replaced.
      {"asm s.kvs -o .stdout", assembled, ""},
      {"run SUM.KVR --input 3,4 --save /dev/stdout", "7\n" + saved, ""},
      {"run SUM.KVR --input 3,4 --save /dev/null", "7\n", ""},
      {"run SUM.KVR --input 3,4 --save .stderr", "7\n", saved},
  };
  for (const Case& c : cases) {
    const Ran ran = Kviro(c.args);
    EXPECT_EQ(ran.status, 0) << c.args << "\n" << ran.err;
    EXPECT_EQ(ran.out, c.out) << c.args;
    EXPECT_EQ(ran.err, c.err) << c.args;
  }
  // A pipe gets the file as a reader sees it.
  for (const std::string& args :
       {std::string("asm s.kvs -o f"), std::string("run SUM.KVR --input 3,4 --save f")}) {
    const std::string shell = Shell("rm -f f got; mkfifo f; timeout 10 cat f >got & timeout 10 " +
                                    Binary() + " " + args + " >/dev/null; wait; rm f");
    EXPECT_EQ(shell, "status 0\n") << args;
    EXPECT_EQ(ReadAll(dir_ / "got"), args[0] == 'a' ? assembled : saved) << args;
  }
  // A plain file is replaced whole.
  Write("OLD.KVR", "old program");
  EXPECT_EQ(Kviro("asm s.kvs -o OLD.KVR").status, 0);
  EXPECT_EQ(ReadAll(dir_ / "OLD.KVR"), assembled);
  EXPECT_EQ(LeftTemporaries(), std::vector<std::string>());
}

TEST_F(CliFaults, AReaderThatStopsReadingLeavesNoTrace) {
  Program("UD.KVR", kOutputLoop);
  const std::string shell =
      Shell(Binary() + " run UD.KVR --trace T.TXT --max-steps 1000000 | head -1");
  EXPECT_EQ(shell, "0\nstatus 0\n");
  EXPECT_FALSE(fs::exists(dir_ / "T.TXT"));
  EXPECT_EQ(LeftTemporaries(), std::vector<std::string>());
}

TEST_F(CliFaults, TheTraceAndTheSavedStateAreNeverOneFileByAnyName) {
  Program("SUM.KVR", kSum);
  fs::create_directory(dir_ / "sub");
  fs::create_symlink("new.txt", dir_ / "link");  // dangling until something writes new.txt
  fs::create_symlink(".", dir_ / "here");
  fs::create_symlink("sub/deeper.txt", dir_ / "down");
  struct Case {
    std::string trace;
    std::string save;
  };
  const std::vector<Case> cases = {
      {"out", "./out"},
      {"./out", "out"},
      {"sub/../out", "out"},
      {"out", "sub/../out"},
      {"sub//x", "sub/x"},
      {"link", "new.txt"},
      {"new.txt", "link"},
      {"here/out", "out"},
      {"out", "here/here/out"},
      {"down", "sub/deeper.txt"},
      {"here/down", "./sub/deeper.txt"},
      {dir_.string() + "/out", "out"},
  };
  for (const Case& c : cases) {
    const Ran ran =
        Kviro("run SUM.KVR --input 3,4 --trace '" + c.trace + "' --save '" + c.save + "'");
    EXPECT_EQ(ran.status, 2) << c.trace << " " << c.save << "\n" << ran.err;
    EXPECT_NE(ran.err.find("--trace og --save må ikke være samme fil"), std::string::npos)
        << ran.err;
    EXPECT_EQ(ran.out, "");
    for (const char* made : {"out", "new.txt", "sub/x", "sub/deeper.txt"}) {
      EXPECT_FALSE(fs::exists(dir_ / made)) << c.trace << " " << c.save << ": " << made;
    }
  }
  // Two files of their own are written, of course.
  const Ran apart = Kviro("run SUM.KVR --input 3,4 --trace out --save sub/out");
  EXPECT_EQ(apart.status, 0) << apart.err;
  EXPECT_TRUE(fs::exists(dir_ / "out"));
  EXPECT_TRUE(fs::exists(dir_ / "sub/out"));
}

TEST_F(CliFaults, AnInputLineWithNoEndIsRefusedAtOnce) {
  Program("SUM.KVR", kSum);
  // Without the bound, the read of the first line would never end (timeout gives 124).
  const std::string shell = Shell("timeout 20 " + Binary() + " run SUM.KVR < /dev/zero");
  EXPECT_NE(shell.find("kviro run: input \"\\x00\\x00"), std::string::npos) << shell;
  EXPECT_NE(shell.find("er ikke et helt tal"), std::string::npos) << shell;
  EXPECT_NE(shell.find("status 2\n"), std::string::npos) << shell;
  const std::string traced =
      Shell("timeout 20 " + Binary() + " run SUM.KVR --trace T.TXT < /dev/zero");
  EXPECT_NE(traced.find("status 2\n"), std::string::npos) << traced;
  // A long line that ends is refused as before; the next line is not read as the next number.
  const Ran ran = Kviro("run SUM.KVR", std::string(5000, '1') + "\n3\n4\n");
  EXPECT_EQ(ran.status, 2) << ran.err;
  EXPECT_NE(ran.err.find("input \"11111111111111111111...\""), std::string::npos) << ran.err;
  EXPECT_EQ(ran.out, "");
}

TEST_F(CliFaults, NoOutputReplacesTheFileStandardInputReads) {
  const std::string source = "IND 10\nIND 11\nHENT 10\nADD 11\nGEM 12\nUD 12\nSTOP\n";
  Write("s.kvs", source);
  fs::create_hard_link(dir_ / "s.kvs", dir_ / "also.kvs");
  fs::create_symlink("s.kvs", dir_ / "link.kvs");
  Program("P.KVR", kSum);
  const std::string program = ReadAll(dir_ / "P.KVR");
  Write("in.txt", "3\n4\n");
  struct Case {
    std::string command;  // with standard input redirected
    std::string file;     // what must keep its bytes
    std::string errHolds;
  };
  const std::vector<Case> cases = {
      {"asm - -o s.kvs < s.kvs", "s.kvs", "PROGRAM må ikke være filen på standardinddata"},
      {"asm - -o ./s.kvs < s.kvs", "s.kvs", "PROGRAM må ikke være filen på standardinddata"},
      {"asm - -o also.kvs < s.kvs", "s.kvs", "PROGRAM må ikke være filen på standardinddata"},
      {"asm - -o link.kvs < s.kvs", "s.kvs", "PROGRAM må ikke være filen på standardinddata"},
      {"run - --input 3,4 --trace P.KVR < P.KVR", "P.KVR", "--trace må ikke være filen på"},
      {"run - --input 3,4 --save P.KVR --trace T.TXT < P.KVR", "P.KVR",
       "--save må ikke være filen på"},
      {"run P.KVR --trace in.txt < in.txt", "in.txt", "--trace må ikke være filen på"},
      {"run P.KVR --save in.txt < in.txt", "in.txt", "--save må ikke være filen på"},
  };
  for (const Case& c : cases) {
    const std::string before = ReadAll(dir_ / c.file);
    const std::string shell = Shell(Binary() + " " + c.command);
    EXPECT_NE(shell.find("status 2\n"), std::string::npos) << c.command << "\n" << shell;
    EXPECT_NE(shell.find(c.errHolds), std::string::npos) << c.command << "\n" << shell;
    EXPECT_EQ(ReadAll(dir_ / c.file), before) << c.command;
  }
  EXPECT_EQ(ReadAll(dir_ / "s.kvs"), source);
  EXPECT_EQ(ReadAll(dir_ / "P.KVR"), program);
  // Standard input that is not read, or read from another file, takes nothing away.
  EXPECT_EQ(Shell(Binary() + " asm - -o OUT.KVR < s.kvs"), "status 0\n");
  Write("T2.TXT", "old");
  EXPECT_EQ(Shell(Binary() + " run P.KVR --input 1,2 --trace T2.TXT < T2.TXT 2>&1 | tail -1"),
            "3\nstatus 0\n");
}

TEST_F(CliFaults, ATraceOnStandardOutputKeepsTheOutputInStepOrder) {
  Program("DOWN.KVR",
          "IND 20\nloop: UD 20\nHENT 20\nSUB one\nGEM 20\nHNEG end\nHOP loop\nend: STOP\n@ 20\n"
          "0\none: 1\n");
  for (const std::string& args :
       {std::string("--trace /dev/stdout >.stdout"), std::string("--trace .stdout >.stdout"),
        std::string("--trace - >.stdout 2>&1"), std::string("--trace /dev/stderr >.stdout 2>&1"),
        std::string("--trace - 2>&1 | cat >.stdout")}) {
    const std::string shell = Shell(Binary() + " run DOWN.KVR --input 2 " + args + "; cat .stdout");
    std::vector<std::string> lines;
    for (size_t at = 0; at < shell.size();) {
      const size_t end = shell.find('\n', at);
      lines.push_back(shell.substr(at, end - at));
      at = end + 1;
    }
    // Each output line follows the line of the UD that wrote it, before the next step's.
    std::vector<std::string> outputs;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] != "2" && lines[i] != "1" && lines[i] != "0") continue;
      outputs.push_back(lines[i]);
      ASSERT_GT(i, 0u) << args << "\n" << shell;
      EXPECT_NE(lines[i - 1].find("UD   20"), std::string::npos) << args << "\n" << shell;
      EXPECT_TRUE(lines[i - 1].ends_with(" " + std::string(4 - lines[i].size(), '0') + lines[i]))
          << args << "\n"
          << shell;
    }
    EXPECT_EQ(outputs, (std::vector<std::string>{"2", "1", "0"})) << args << "\n" << shell;
  }
}

TEST_F(CliFaults, OptionValuesThatAreOptionsAndTheEndOfTheOptions) {
  Program("SUM.KVR", kSum);
  Program("-X.KVR", kSum);
  Write("-s.kvs", kSum);
  struct Case {
    std::string args;
    int status;
    std::string outStarts;
    std::string errHolds;
  };
  const std::vector<Case> cases = {
      // A value of its own that looks like an option is no value; help shows the help.
      {"run SUM.KVR --input 1,2 --trace -h", 0, "Brug: kviro run", ""},
      {"run SUM.KVR --input 1,2 --trace --help", 0, "Brug: kviro run", ""},
      {"asm -o -h SUM.kvs", 0, "Brug: kviro asm", ""},
      {"run SUM.KVR --input 1,2 --trace --save T.KVR", 2, "", "--trace mangler sin FIL"},
      {"run SUM.KVR --input 1,2 --save --trace", 2, "", "--save mangler sin FIL"},
      {"run SUM.KVR --input --max-steps 5", 2, "", "--input mangler sin LISTE"},
      // A negative number and "-" stay values.
      {"run SUM.KVR --input -5,2", 0, "-3\n", ""},
      // "--" ends the options: what follows is the program or the source, whatever it looks like.
      {"run --input 1,2 -- SUM.KVR", 0, "3\n", ""},
      {"run --input 1,2 -- -X.KVR", 0, "3\n", ""},
      {"run --input 1,2 -- -X", 0, "3\n", ""},
      {"run -- SUM.KVR --input 1,2", 2, "", "kun ét PROGRAM: --input"},
      {"run --input 1,2 --", 2, "", "PROGRAM mangler"},
      {"dis -- -X.KVR", 0, "; kviro dis -X.KVR\n", ""},
      {"asm -o - -- -s.kvs", 0, "KVIRO DECIMAL\r\n", ""},
      {"run --input 1,2 -- -- SUM.KVR", 2, "", "kun ét PROGRAM"},
  };
  for (const Case& c : cases) {
    const Ran ran = Kviro(c.args);
    EXPECT_EQ(ran.status, c.status) << c.args << "\n" << ran.err;
    EXPECT_EQ(ran.out.substr(0, c.outStarts.size()), c.outStarts) << c.args << "\n" << ran.out;
    EXPECT_NE(ran.err.find(c.errHolds), std::string::npos) << c.args << "\n" << ran.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "-h"));
  EXPECT_FALSE(fs::exists(dir_ / "--save"));
  EXPECT_FALSE(fs::exists(dir_ / "T.KVR"));
  // The "=" form takes any value as it is.
  EXPECT_EQ(Kviro("run SUM.KVR --input 1,2 --trace=-h").status, 0);
  EXPECT_TRUE(fs::exists(dir_ / "-h"));
}

TEST_F(CliFaults, ALimitIsNamedWhereItRefusesAndInTheHelp) {
  Program("SUM.KVR", kSum);
  Write("c.txt", "1 2 -> 3\n");
  struct Case {
    std::string args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"--jobs 1025", "kviro test: --jobs: \"1025\" er for mange (højst 1024)"},
      {"--jobs=99999999999999999999999",
       "kviro test: --jobs: \"99999999999999999999999\" er for mange (højst 1024)"},
      {"--jobs 0", "kviro test: --jobs: \"0\" er ikke et antal 1..1024"},
      {"--jobs x", "kviro test: --jobs: \"x\" er ikke et antal 1..1024"},
      {"--jobs=-3", "kviro test: --jobs: \"-3\" er ikke et antal 1..1024"},
  };
  for (const Case& c : cases) {
    const Ran ran = Kviro("test c.txt SUM.KVR " + c.args);
    EXPECT_EQ(ran.status, 2) << c.args;
    EXPECT_EQ(ran.err.substr(0, ran.err.find('\n')), c.err) << c.args;
  }
  EXPECT_EQ(Kviro("test c.txt SUM.KVR --jobs 1024").status, 0);
  // The help of each subcommand names the limits of what it reads.
  const struct {
    std::string subcommand;
    std::vector<std::string> holds;
  } helps[] = {
      {"", {"1 MiB", "4 MiB"}},
      {"test", {"(1..1024;", "4 MiB (4194304 byte)", "1 MiB (1048576 byte)"}},
      {"asm", {"1 MiB (1048576 byte)"}},
      {"run", {"1 MiB (1048576 byte)"}},
  };
  for (const auto& h : helps) {
    const Ran ran = Kviro("help " + h.subcommand);
    for (const std::string& text : h.holds) {
      EXPECT_NE(ran.out.find(text), std::string::npos) << h.subcommand << ": " << text;
    }
  }
}

TEST_F(CliFaults, AnOptionIsGivenOnce) {
  Program("SUM.KVR", kSum);
  Write("s.kvs", kSum);
  Write("c.txt", "1 2 -> 3\n");
  struct Case {
    std::string args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"run SUM.KVR --input 1,2 --input 3,4", "kviro run: --input kan kun gives én gang"},
      {"run SUM.KVR --input=1,2 --input 3,4", "kviro run: --input kan kun gives én gang"},
      {"run SUM.KVR --input 1,2 --max-steps 5 --max-steps=6",
       "kviro run: --max-steps kan kun gives én gang"},
      {"run SUM.KVR --input 1,2 --trace A.TXT --trace B.TXT --max-steps 100",
       "kviro run: --trace kan kun gives én gang"},
      {"run SUM.KVR --input 1,2 --save A.KVR --save=B.KVR",
       "kviro run: --save kan kun gives én gang"},
      {"test c.txt SUM.KVR --json --json", "kviro test: --json kan kun gives én gang"},
      {"test c.txt SUM.KVR --verbose --verbose", "kviro test: --verbose kan kun gives én gang"},
      {"test c.txt SUM.KVR --for-students --for-students",
       "kviro test: --for-students kan kun gives én gang"},
      {"test c.txt SUM.KVR --jobs 1 --jobs=2", "kviro test: --jobs kan kun gives én gang"},
      {"test c.txt SUM.KVR --csv a --csv b", "kviro test: --csv kan kun gives én gang"},
      {"asm s.kvs -o A.KVR -o B.KVR", "kviro asm: -o/--output kan kun gives én gang"},
      {"asm s.kvs -o A.KVR --output=B.KVR", "kviro asm: -o/--output kan kun gives én gang"},
      {"asm s.kvs --output A.KVR --output B.KVR", "kviro asm: -o/--output kan kun gives én gang"},
  };
  for (const Case& c : cases) {
    const Ran ran = Kviro(c.args);
    EXPECT_EQ(ran.status, 2) << c.args << "\n" << ran.err;
    EXPECT_EQ(ran.err.substr(0, ran.err.find('\n')), c.err) << c.args;
    EXPECT_EQ(ran.out, "") << c.args;
    for (const char* made : {"A.TXT", "B.TXT", "A.KVR", "B.KVR", "a", "b"}) {
      EXPECT_FALSE(fs::exists(dir_ / made)) << c.args << ": " << made;
    }
  }
  // After "--" an option's name is a file's.
  EXPECT_NE(Kviro("run --input 1,2 -- --input").err.find("--input: filen findes ikke"),
            std::string::npos);
}

TEST_F(CliFaults, AFailedTraceSaysWhetherAnOldFileWasKept) {
  Program("SUM.KVR", kSum);
  Write("OLD.TXT", "old trace");
  const std::string fresh =
      Shell("(ulimit -f 0; exec " + Binary() + " run SUM.KVR --input 1,2 --trace NEW.TXT)");
  EXPECT_NE(fresh.find("kviro run: NEW.TXT: fejl under skrivning af sporfilen (intet skrevet)\n"),
            std::string::npos)
      << fresh;
  EXPECT_FALSE(fs::exists(dir_ / "NEW.TXT"));
  const std::string old =
      Shell("(ulimit -f 0; exec " + Binary() + " run SUM.KVR --input 1,2 --trace OLD.TXT)");
  EXPECT_NE(old.find("kviro run: OLD.TXT: fejl under skrivning af sporfilen (intet skrevet; "),
            std::string::npos)
      << old;
  EXPECT_NE(old.find("uændret)\n"), std::string::npos) << old;
  EXPECT_EQ(ReadAll(dir_ / "OLD.TXT"), "old trace");
}

TEST_F(CliFaults, NamesInMessagesShowWhatHidesOrTurnsTextByItsCode) {
  // A zero-width space (U+200B) and a right-to-left override (U+202E) in names and values.
  const std::string zw = "\xE2\x80\x8B";
  const std::string rlo = "\xE2\x80\xAE";
  Program("SUM.KVR", kSum);
  Program("t" + zw + ".KVR", kSum);
  Write("bad" + rlo + ".kvs", "HENTT 1\n");
  Write("c.cases", "1 2 -> 3\n");
  Write("odd" + rlo + ".cases", "1 2\n");
  struct Case {
    std::string args;
    int status;
    std::string errHolds;
  };
  const std::vector<Case> cases = {
      {"run 'x" + rlo + "abc.KVR'", 1, "kviro run: x<U+202E>abc.KVR: filen findes ikke"},
      {"dis '" + zw + "y.KVR'", 1, "kviro dis: <U+200B>y.KVR: filen findes ikke"},
      {"asm 'bad" + rlo + ".kvs'", 1, "bad<U+202E>.kvs:1:1: ukendt instruktion"},
      {"run 'bad" + rlo + ".kvs'", 1, "bad<U+202E>.kvs:1:1: ukendt instruktion"},
      {"run 'bad" + rlo + ".kvs'", 1, "kviro run: 1 fejl i bad<U+202E>.kvs; intet kørt"},
      {"run SUM.KVR '--x" + rlo + "'", 2, "ukendt tilvalg: --x<U+202E>"},
      {"test c.cases SUM.KVR --jobs '5" + zw + "'", 2, "--jobs: \"5<U+200B>\""},
      {"test 'odd" + rlo + ".cases' SUM.KVR", 2, "odd<U+202E>.cases:1:"},
  };
  for (const Case& c : cases) {
    const Ran ran = Kviro(c.args);
    EXPECT_EQ(ran.status, c.status) << c.args << "\n" << ran.err;
    EXPECT_NE(ran.err.find(c.errHolds), std::string::npos) << c.args << "\n" << ran.err;
    EXPECT_EQ(ran.err.find(rlo), std::string::npos) << c.args << "\n" << ran.err;
    EXPECT_EQ(ran.err.find(zw), std::string::npos) << c.args << "\n" << ran.err;
  }
  // The title of a listing is a comment line of its own.
  const Ran listed = Kviro("dis 't" + zw + ".KVR'");
  EXPECT_EQ(listed.out.substr(0, 26), "; kviro dis t<U+200B>.KVR\n") << listed.out;
}

TEST_F(CliFaults, AnEmptyProgramNameForAsmIsNoName) {
  Write("s.kvs", kSum);
  for (const std::string args :
       {"asm s.kvs -o ''", "asm s.kvs --output ''", "asm s.kvs -o=", "asm s.kvs --output="}) {
    const Ran ran = Kviro(args);
    EXPECT_EQ(ran.status, 2) << args << "\n" << ran.err;
    EXPECT_NE(ran.err.find("mangler sit PROGRAM"), std::string::npos) << args << "\n" << ran.err;
    EXPECT_FALSE(fs::exists(dir_ / "s.KVR")) << args;
  }
}

}  // namespace
}  // namespace kviro::test
