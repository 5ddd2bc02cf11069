// `kviro run` on sources and the trace one can read, from the built binary: labels beside the
// addresses, the notes of a run (P past 99, data executed, the end), the loop a run is in, and
// the final state of a run that a loop ended early.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "cli_helpers.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

class CliTrace : public CliTest {};

// Counts down from the number read; the loop runs past cell 99 into cell 0.
const char* const kWrapping =
    "; counts down\n"
    "        P=start\n"
    "        HENT n          # cell 0, after the wrap\n"
    "        SUB one\n"
    "        GEM n\n"
    "        HNEG slut\n"
    "        HOP løkke\n"
    "slut:   STOP\n"
    "n:      0\n"
    "one:    1\n"
    "@ 97\n"
    "start:  IND n\n"
    "løkke:  UD n\n"
    "        TOM\n";

TEST_F(CliTrace, ASourceRunsWithItsLabelsBesideTheAddresses) {
  Write("count.kvs", kWrapping);
  const Ran ran = Kviro("run count.kvs --input 1 --trace T.TXT --max-steps 100");
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "1\n0\n");
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ReadAll(dir_ / "T.TXT"),
            "skridt  adr  etiket    ord  instruktion         A   P    IND     UD\n"
            "     *  start med A = 0 og P = 97\n"
            "     1  97   start    0806  IND  06 n        0000  98   0001\n"
            "     2  98   løkke    0906  UD   06 n        0000  99          0001\n"
            "     3  99            0000  TOM  00          0000  00\n"
            "     *  P løber forbi 99 og går videre i celle 00\n"
            "     4  00            0206  HENT 06 n        0001  01\n"
            "     5  01            0507  SUB  07 one      0000  02\n"
            "     6  02            0306  GEM  06 n        0000  03\n"
            "     7  03            1205  HNEG 05 slut     0000  04\n"
            "     8  04            1098  HOP  98 løkke    0000  98\n"
            "     9  98   løkke    0906  UD   06 n        0000  99          0000\n"
            "    10  99            0000  TOM  00          0000  00\n"
            "     *  P løber forbi 99 og går videre i celle 00\n"
            "    11  00            0206  HENT 06 n        0000  01\n"
            "    12  01            0507  SUB  07 one     -0001  02\n"
            "    13  02            0306  GEM  06 n       -0001  03\n"
            "    14  03            1205  HNEG 05 slut    -0001  05\n"
            "    15  05   slut     0100  STOP 00         -0001  06\n"
            "     *  STOP efter 15 skridt\n");
}

TEST_F(CliTrace, OfTwoLabelsTheFirstAndNoneAfterAStop) {
  // Cell 0 has two labels, and STOP's address 00 is that cell: STOP names no address.
  Write("two.kvs",
        "first:\n"
        "second: HNUL done\n"
        "        STOP\n"
        "done:   HENT one\n"
        "        HOP second\n"
        "one:    1\n");
  const Ran ran = Kviro("run two.kvs --trace T.TXT --max-steps 100");
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ReadAll(dir_ / "T.TXT"),
            "skridt  adr  etiket    ord  instruktion         A   P    IND     UD\n"
            "     *  start med A = 0 og P = 00\n"
            "     1  00   first    1102  HNUL 02 done     0000  02\n"
            "     2  02   done     0204  HENT 04 one      0001  03\n"
            "     3  03            1000  HOP  00 first    0001  00\n"
            "     4  00   first    1102  HNUL 02 done     0001  01\n"
            "     5  01            0100  STOP 00          0001  02\n"
            "     *  STOP efter 5 skridt\n");
}

TEST_F(CliTrace, TheNotesOfARun) {
  struct Case {
    std::string source;
    std::string args;
    int status;
    std::string traceHolds;
  };
  const std::vector<Case> cases = {
      // A cell the source placed as data, executed.
      {"HENT x\nx: 5\nSTOP\n", "", 0,
       "     2  01   x        0005  TOM  05          0005  02\n"
       "     *  celle 01 er data (linje 2 i kilden), men udføres som instruktion\n"},
      // A jump from cell 99 to cell 0 is no wrap; running on from 99 is.
      {"@ 99\nHOP 0\nP=99\n", "--max-steps 1", 5,
       "     1  99    1000  HOP  00       0000  00\n     *  stoppet"},
      {"@ 0\nSTOP\n@ 99\nHNUL 0\nP=99\nA=1\n", "", 0,
       "     1  99    1100  HNUL 00       0001  00\n"
       "     *  P løber forbi 99 og går videre i celle 00\n"},
      // Every way a run ends, as standard error says it.
      {"HOP 0\n", "--max-steps 10", 5,
       "     *  stoppet efter 10 skridt (--max-steps); programmet er i en løkke (samme tilstand "
       "hvert 1. skridt)\n"},
      {"IND 9\nIND 9\n", "--input 1", 4,
       "     *  input slap op ved IND 9 i celle 1 (efter 1 tal)\n"},
      {"@ 99\nIND 5\nP=99\n", "", 4, "     *  input slap op ved IND 5 i celle 99 (efter 0 tal)\n"},
      {"DIV 9\n", "", 3, "     *  division med 0 efter 1 skridt\n"},
  };
  for (const Case& c : cases) {
    Write("p.kvs", c.source);
    // At most 100 steps, unless the case sets a limit of its own (an option is given once).
    const std::string limit =
        c.args.find("--max-steps") == std::string::npos ? " --max-steps 100 " : " ";
    const Ran ran = Kviro("run p.kvs --trace T.TXT" + limit + c.args);
    EXPECT_EQ(ran.status, c.status) << c.source << "\n" << ran.err;
    const std::string trace = ReadAll(dir_ / "T.TXT");
    EXPECT_NE(trace.find(c.traceHolds), std::string::npos) << c.source << "\n" << trace;
  }
}

TEST_F(CliTrace, ARunReportsTheLoopItIsInAndKeepsItsExitStatus) {
  struct Case {
    std::string source;
    std::string limit;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"HOP 0\n", "1000",
       "stoppet efter 1000 skridt (--max-steps); programmet er i en løkke (samme tilstand hvert "
       "1. skridt)"},
      {"loop: ADD one\nSUB one\nHOP loop\none: 1\n", "50",
       "stoppet efter 50 skridt (--max-steps); programmet er i en løkke (samme tilstand hvert 3. "
       "skridt)"},
      // Counting for ever: A comes round after 10000 additions of three steps each, found after
      // the limit.
      {"loop: ADD one\nGEM x\nHOP loop\none: 1\nx: 0\n", "100",
       "stoppet efter 100 skridt (--max-steps); programmet er i en løkke (samme tilstand hvert "
       "30000. skridt)"},
      // Output in every round: no loop can be proven.
      {"loop: UD 5\nHOP loop\n", "100",
       "stoppet efter 100 skridt (--max-steps); ingen løkke påvist inden for grænsen og 1048576 "
       "skridt efter den"},
      {"STOP\n", "0",
       "stoppet efter 0 skridt (--max-steps); ingen løkke påvist inden for grænsen og 1048576 "
       "skridt efter den"},
  };
  for (const Case& c : cases) {
    Write("p.kvs", c.source);
    for (const std::string trace : {"", " --trace T.TXT"}) {
      const Ran ran = Kviro("run p.kvs --max-steps " + c.limit + trace);
      EXPECT_EQ(ran.status, 5) << c.source << trace;
      EXPECT_EQ(ran.err, "kviro run: " + c.message + "\n") << c.source << trace;
    }
    EXPECT_NE(ReadAll(dir_ / "T.TXT").find("*  " + c.message + "\n"), std::string::npos)
        << c.source;
  }
}

TEST_F(CliTrace, ARunALoopEndsEarlyLeavesTheStateTheLimitWould) {
  // A traced run executes every step up to the limit; one without a trace stops once the loop
  // shows and runs only the steps left over after whole rounds. The saved states agree.
  const std::vector<std::string> sources = {
      "HOP 0\n",
      "loop: ADD one\nSUB one\nHOP loop\none: 1\n",
      "loop: ADD one\nGEM x\nHOP loop\none: 1\nx: 0\n",
      // A way in before the loop, a loop that writes a cell and keeps A.
      "HENT seven\nMULT seven\nGEM x\nloop: HENT x\nSUB one\nGEM x\nHNUL reset\nHOP loop\n"
      "reset: HENT seven\nGEM x\nHOP loop\nseven: 7\none: 1\nx: 0\n",
  };
  for (const std::string& source : sources) {
    Write("p.kvs", source);
    for (const char* steps : {"0", "1", "2", "7", "1000", "100003"}) {
      const std::string limit = std::string(" --max-steps ") + steps;
      const Ran traced = Kviro("run p.kvs --save TRACED.KVR --trace T.TXT" + limit);
      const Ran fast = Kviro("run p.kvs --save FAST.KVR" + limit);
      EXPECT_EQ(traced.status, 5) << source << limit << traced.err;
      EXPECT_EQ(fast.status, 5) << source << limit << fast.err;
      EXPECT_EQ(fast.err, traced.err) << source << limit;
      EXPECT_EQ(ReadAll(dir_ / "FAST.KVR"), ReadAll(dir_ / "TRACED.KVR")) << source << limit;
    }
  }
}

TEST_F(CliTrace, SourcesAreAssembledOnTheWay) {
  Write("sum.kvs", "start: IND a\nIND b\nHENT a\nADD b\nGEM a\nUD a\nSTOP\na: 0\nb: 0\n");
  Write("bad.kvs", "HNET 5\n  HOP y\n");
  Write("UPPER.KVS", "UD x\nSTOP\nx: 42\n");
  const std::string sum = ReadAll(dir_ / "sum.kvs");
  struct Case {
    std::string args;
    int status;
    std::string out;
    std::string err;  // the whole of standard error, or what it starts with (ending in "...")
  };
  const std::vector<Case> cases = {
      {"run sum.kvs --input 3,4", 0, "7\n", ""},
      {"run UPPER.KVS", 0, "42\n", ""},
      {"run ./upper.kvs", 0, "42\n", ""},
      {"run bad.kvs", 1, "",
       "bad.kvs:1:1: ukendt instruktion \"HNET\"\n"
       "bad.kvs:2:7: udefineret etiket \"y\"\n"
       "kviro run: 2 fejl i bad.kvs; intet kørt\n"},
      {"run missing.kvs", 1, "", "kviro run: missing.kvs: filen findes ikke\n"},
      {"run sum.kvs --input 1,2 --save sum.kvs", 2, "", "kviro run: --save må ikke være KILDE..."},
      {"run sum.kvs --input 1,2 --save ./SUM.KVS", 2, "", "kviro run: --save må ikke være..."},
      {"run sum.kvs --input 1,2 --trace sum.kvs", 2, "", "kviro run: --trace må ikke være..."},
      {"run sum.kvs --input 1,2 --save sum.KVR", 0, "3\n", ""},
  };
  for (const Case& c : cases) {
    const Ran ran = Kviro(c.args);
    EXPECT_EQ(ran.status, c.status) << c.args << "\n" << ran.err;
    EXPECT_EQ(ran.out, c.out) << c.args;
    if (c.err.ends_with("...")) {
      EXPECT_EQ(ran.err.substr(0, c.err.size() - 3), c.err.substr(0, c.err.size() - 3)) << c.args;
    } else {
      EXPECT_EQ(ran.err, c.err) << c.args;
    }
    EXPECT_EQ(ReadAll(dir_ / "sum.kvs"), sum) << c.args;
  }
  // The saved state is the program file of the source after the run.
  EXPECT_EQ(ReadAll(dir_ / "sum.KVR").substr(0, 20), "KVIRO DECIMAL\r\n3 7\r\n");
  // Standard input is always a program file.
  const Ran piped = Kviro("run - --input 1,2", ReadAll(dir_ / "sum.kvs"));
  EXPECT_EQ(piped.status, 1);
  EXPECT_NE(piped.err.find("data ikke brugbare"), std::string::npos) << piped.err;
}

TEST_F(CliTrace, ALongLabelIsCutAndSoAreItsColumns) {
  const std::string name(100000, 'a');
  Write("long.kvs", name + ": HOP " + name + "\n");
  const Ran ran = Kviro("run long.kvs --max-steps 1 --trace -");
  EXPECT_EQ(ran.status, 5);
  EXPECT_EQ(ran.err.substr(0, ran.err.find("     *  stoppet")),
            "skridt  adr  etiket              ord  instruktion                   A   P    IND     "
            "UD\n"
            "     *  start med A = 0 og P = 00\n"
            "     1  00   aaaaaaaaaaaaaaaa   1000  HOP  00 aaaaaaaaaaaaaaaa   0000  00\n");
}

TEST_F(CliTrace, ATraceTakesNoMoreBytesAStepThanTheHelpSays) {
  // The figures of the help: without labels, with them, and the most a step can take.
  const std::string help = Kviro("help run").out;
  std::smatch figures;
  std::string flat = std::regex_replace(help, std::regex("\\s+"), " ");
  ASSERT_TRUE(
      std::regex_search(flat, figures,
                        std::regex("ca\\. (\\d+) byte pr\\. skridt uden etiketter og op til "
                                   "ca\\. (\\d+) med .* op til ca\\. (\\d+) byte pr\\. skridt")))
      << help;
  // Each program runs for the whole limit; the step column of a limit of 10000000 is 2
  // characters wider than that of this one.
  Program("UD.KVR", "loop: UD 5\nHOP loop\n");
  std::string labelled = "P=abcdefghijklmn00\n";  // UD in every cell, each with a long label
  std::string worst;  // long labels of Danish letters, every cell data executed as UD
  for (int i = 0; i < 100; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "abcdefghijklmn%02d: UD abcdefghijklmn%02d\n", i, i * 7 % 100);
    labelled += line;
    std::snprintf(line, sizeof line, "ææææææææææææææ%02d: %d\n", i, 900 + i * 7 % 100);
    worst += line;
  }
  Write("labelled.kvs", labelled);
  Write("worst.kvs", worst);
  const uint64_t steps = 20000;
  struct Case {
    std::string program;
    double most;
  };
  const std::vector<Case> cases = {
      {"UD.KVR", std::stod(figures[1]) * 1.1},  // "about"
      {"labelled.kvs", std::stod(figures[2])},
      {"worst.kvs", std::stod(figures[3])},
  };
  for (const Case& c : cases) {
    const Ran ran =
        Kviro("run " + c.program + " --trace T.TXT --max-steps " + std::to_string(steps));
    EXPECT_EQ(ran.status, 5) << c.program << "\n" << ran.err;
    const std::string trace = ReadAll(dir_ / "T.TXT");
    const auto lines = static_cast<double>(std::count(trace.begin(), trace.end(), '\n'));
    const double perStep = (static_cast<double>(trace.size()) + 2 * lines) / steps;
    EXPECT_LE(perStep, c.most) << c.program;
  }
}

TEST_F(CliTrace, TheStepColumnIsAsWideAsTheLimit) {
  Program("STOP.KVR", "STOP\n");
  const Ran ran = Kviro("run STOP.KVR --max-steps 1000000000 --trace -");
  EXPECT_EQ(ran.err,
            "    skridt  adr    ord  instruktion      A   P    IND     UD\n"
            "         *  start med A = 0 og P = 00\n"
            "         1  00    0100  STOP 00       0000  01\n"
            "         *  STOP efter 1 skridt\n");
}

}  // namespace
}  // namespace kviro::test
