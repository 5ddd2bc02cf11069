// The assembler and the disassembler: sources and the program files they give, every error with
// its line and column, and dis then asm giving the same file back, also from the built binary.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cli_helpers.h"
#include "core/assembler.h"
#include "core/case_file.h"

namespace kviro::test {
namespace {

// The expected words show the encoding: the instruction's number times 100 plus its address. IND
// 50 is 8 * 100 + 50 = 850, and STOP without an address is 100. Mnemonics and labels match in any
// mix of cases. Lines with P= and A= fill no cell, so in the eighth source the label go stands at
// cell 1 and P becomes 1.
TEST(Assembler, SourcesGiveTheirMachineStates) {
  MachineState edge;
  edge.memory[99] = 1099;  // HOP 99 at the last cell, to a label there
  edge.P = 99;
  struct Case {
    std::string source;
    MachineState expected;
  };
  const std::vector<Case> cases = {
      {"", State({})},
      {"IND 50\nUD 50\nSTOP\n", State({850, 950, 100})},
      {"hent 7\nGem 8\nuD 9\nstop\ntom\n", State({207, 308, 909, 100, 0})},
      {"loop: HOP LOOP\n", State({1000})},
      {"  HOP end ; forward\nend: STOP\n", State({1001, 100})},
      {"start:\n\n  ADD x\nx: -5\n", State({401, -5})},
      {"5\n-9999\n+9999\n0\n", State({5, -9999, 9999, 0})},
      {"P=go\nA=-42\n0\ngo: STOP 3\n", State({0, 103}, -42, 1)},
      {"P = 7\nA = 9999\n", State({}, 9999, 7)},
      {"@ 98\nHNUL 0\nHNEG 99\n",
       [] {
         MachineState s;
         s.memory[98] = 1100;
         s.memory[99] = 1299;
         return s;
       }()},
      {"@99\nlast: HOP last\nP=last\n", edge},
      {"MULT 1 ; comment with æøå\nDIV 2;no blank\r\nSUB 3\r\n", State({601, 702, 503})},
      {"a: b: HOP a\n", State({1000})},  // the second name is not a label after the first
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Assembly a = Assemble(cases[i].source);
    // The source with two labels is known by its place as the last row, and its expected state is
    // never read. Add new sources above it: a row put after it would be the one expected to fail.
    if (i == cases.size() - 1) {
      EXPECT_FALSE(a.errors.empty()) << "a label followed by another label";
      continue;
    }
    // The message reads errors[0], which exists only when the assertion fails. Google Test
    // evaluates the streamed part in that case alone, so a source without errors does not index an
    // empty vector.
    ASSERT_TRUE(a.errors.empty()) << cases[i].source << "\n" << a.errors[0].message;
    EXPECT_TRUE(Same(a.state, cases[i].expected)) << cases[i].source;
  }
}

TEST(Assembler, EveryErrorWithItsLineAndColumn) {
  struct Case {
    std::string source;
    std::vector<std::string> errors;  // "line:column: message"
  };
  // Columns count from 1 and point at the part that is wrong: in "  HNET 5" that is 3, and in
  // "HENT" without an address it is 5, just past the word. The last row fixes the order too: an
  // undefined label is reported after the other errors, even when its line comes before theirs.
  const std::vector<Case> cases = {
      {"HNET 5\n", {"1:1: ukendt instruktion \"HNET\""}},
      {"  ADD 1\n  HNET 5\n", {"2:3: ukendt instruktion \"HNET\""}},
      {"HOP nowhere\n", {"1:5: udefineret etiket \"nowhere\""}},
      {"x: 0\nX: 0\n", {"2:1: etiketten \"X\" er defineret to gange (første gang i linje 1)"}},
      {"HENT 100\n", {"1:6: adresse uden for 0..99: 100"}},
      {"HENT -1\n", {"1:6: adresse uden for 0..99: -1"}},
      {"10000\n", {"1:1: værdi uden for -9999..9999: 10000"}},
      {"  -10000\n", {"1:3: værdi uden for -9999..9999: -10000"}},
      {"A=10000\n", {"1:3: værdi uden for -9999..9999: 10000"}},
      {"P=100\n", {"1:3: adresse uden for 0..99: 100"}},
      {"@ 5\n1\n@ 5\n2\n", {"4:1: to ting i celle 5 (den første fra linje 2)"}},
      {"@ 99\n1\n2\n", {"3:1: mere end 100 celler (intet plads til adresse 100)"}},
      {"HOP end\n@ 99\n1\nend:\n", {"1:5: etiketten \"end\" står efter celle 99 (adresse 100)"}},
      {"HENT\n", {"1:5: \"HENT\" skal have en adresse"}},
      {"STOP 5 6\n", {"1:8: uventet \"6\" efter sætningen"}},
      {"@ x\n", {"1:1: \"@\" skal følges af en adresse"}},
      {"$ 5\n", {"1:1: ugyldigt tegn \"$\""}},
      {"HENT 5 é\n", {"1:8: ugyldigt tegn \"é\""}},
      {"P=1\nP=2\n", {"2:1: P er allerede sat i linje 1"}},
      {"P=\n", {"1:2: \"P=\" skal følges af et tal eller en etiket"}},
      {"A=x\n", {"1:2: \"A=\" skal følges af et tal"}},
      {"HNET 1\nHOP y\nHENT 100\n",
       {"1:1: ukendt instruktion \"HNET\"", "3:6: adresse uden for 0..99: 100",
        "2:5: udefineret etiket \"y\""}},
  };
  for (const Case& c : cases) {
    const Assembly a = Assemble(c.source);
    std::vector<std::string> got;
    // The first character of the text from ErrorLine is cut off, so that what is left begins with
    // the line number, as in "1:5: ...".
    for (const SourceError& e : a.errors) got.push_back(ErrorLine("", e).substr(1));
    // Whole lists are compared, so an extra error, a lost one or another order fails as well as a
    // wrong text.
    EXPECT_EQ(got, c.errors) << c.source;
  }
}

TEST(Assembler, AByteOrderMarkAtTheStartIsSkipped) {
  const Assembly plain = Assemble("STOP\nUD 5\nA=3\n");
  const Assembly marked = Assemble("\xEF\xBB\xBFSTOP\nUD 5\nA=3\n");
  ASSERT_TRUE(marked.errors.empty()) << marked.errors[0].message;
  EXPECT_EQ(marked.state.A, plain.state.A);
  // The memory is one array of 16-bit cells, so comparing its bytes compares all the cells at
  // once.
  EXPECT_EQ(std::memcmp(plain.state.memory, marked.state.memory, sizeof plain.state.memory), 0);
  // Elsewhere it is a character like any other that has no place in a source.
  EXPECT_FALSE(Assemble("STOP\n\xEF\xBB\xBFUD 5\n").errors.empty());
  // The mark and the text are two literals because a hex escape takes every hex digit that follows
  // it: written together, the 3 would become part of \xBF.
  const CaseFile cases = ParseCases(
      "\xEF\xBB\xBF"
      "3 4 -> 7\n");
  EXPECT_TRUE(cases.errors.empty());
  // This must stop the test on failure, since the next line reads the first case.
  ASSERT_EQ(cases.cases.size(), 1u);
  EXPECT_EQ(cases.cases[0].expected, std::vector<int32_t>{7});
}

TEST(Assembler, HugeAndOverlongSourcesAreHandled) {
  // The error stands after 1048576 blanks, so its column is 1048577. Assemble itself takes a
  // source of more than 1 MiB; the limit tested further down belongs to the command line.
  const Assembly longLine = Assemble(std::string(1 << 20, ' ') + "HNET\n");
  ASSERT_EQ(longLine.errors.size(), 1u);
  EXPECT_EQ(longLine.errors[0].column, (1 << 20) + 1);
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "1\n";
  const Assembly tooMany = Assemble(many);
  EXPECT_EQ(tooMany.errors.size(), 900u);
  EXPECT_EQ(tooMany.errors[0].line, 101);
  // The length is given, so the string is exactly these four bytes. The bytes FF and FE occur
  // nowhere in valid UTF-8.
  const Assembly garbage = Assemble(std::string("\x01\xff\xfe\n", 4));
  EXPECT_FALSE(garbage.errors.empty());
}

TEST(Assembler, DisThenAsmGivesTheSameStateForRandomPrograms) {
  // A fixed seed makes a failing round come back on the next run with the same standard library.
  std::mt19937 rng(2024);
  // The range 0..1299 covers the words from TOM 0 to HNEG 99, that is, every instruction with
  // every address.
  std::uniform_int_distribution<int> word(-kWordMax, kWordMax), instruction(0, 1299), pc(0, 99);
  for (int round = 0; round < 300; ++round) {
    MachineState s;
    s.A = word(rng);
    s.P = static_cast<int16_t>(pc(rng));
    for (int16_t& cell : s.memory) {
      // About half the cells are drawn among instructions. Drawn from all words alone, only about
      // 1300 of 19999 values would be one, and there would be little code with labels to follow.
      cell = static_cast<int16_t>(rng() % 2 ? instruction(rng) : word(rng));
    }
    const Assembly back = Assemble(Disassemble(s, "round"));
    ASSERT_TRUE(back.errors.empty()) << back.errors[0].message;
    ASSERT_TRUE(Same(back.state, s)) << "round " << round;
  }
}

TEST(Disassembler, ListsTheCodeFromPWithLabelsAndTheRestAsNumbers) {
  // Code from P = 2 (both ways of an HNEG, a HOP back), the data it uses, numbers no
  // instruction reaches, a gap, and zero cells at the end that instructions name.
  MachineState s = State({7, 8, 850, 250, 1231, 950, 960, 100, 1234}, -42, 2);
  s.memory[30] = -5;
  s.memory[31] = 430;   // ADD 30, reached by the HNEG
  s.memory[32] = 1003;  // HOP 3
  s.memory[40] = 430;   // looks like ADD 30, but nothing reaches it
  // The label tells how a cell is used: start for P, kode for the target of a jump and data for a
  // cell an instruction names, each of the last two with its address. An @ line passes over a run
  // of zero cells. Cells 50 and 60 hold 0, so they get a label and an address but no number.
  EXPECT_EQ(Disassemble(s, "T"),
            "; T\n"
            "A=-42\n"
            "P=start\n"
            "        7              ;  0:   0007\n"
            "        8              ;  1:   0008\n"
            "start:  IND  data50    ;  2:   0850\n"
            "kode03: HENT data50    ;  3:   0250\n"
            "        HNEG kode31    ;  4:   1231\n"
            "        UD   data50    ;  5:   0950\n"
            "        UD   data60    ;  6:   0960\n"
            "        STOP           ;  7:   0100\n"
            "        1234           ;  8:   1234\n"
            "@ 30\n"
            "data30: -5             ; 30:  -0005\n"
            "kode31: ADD  data30    ; 31:   0430\n"
            "        HOP  kode03    ; 32:   1003\n"
            "@ 40\n"
            "        430            ; 40:   0430\n"
            "data50 @ 50\n"
            "data60 @ 60\n");
}

// The class adds nothing to CliTest. TEST_F takes the name of the suite from it, so these tests
// are listed and filtered as CliAsm.
class CliAsm : public CliTest {};

TEST_F(CliAsm, TheBinaryAssemblesWritesNothingOnErrorsAndRoundTrips) {
  Write("prog.kvs", "start: IND 50\nUD 50\nHOP start\n");
  Ran ran = Kviro("asm prog.kvs");
  EXPECT_EQ(ran.status, 0) << ran.err;
  // Without -o the program goes beside the source under the same name with the extension .KVR.
  // ReadAll gives the text "<missing>" for a file that is not there.
  EXPECT_NE(ReadAll(dir_ / "prog.KVR"), "<missing>");
  ran = Kviro("asm prog.kvs -o OTHER.KVR");
  EXPECT_EQ(ReadAll(dir_ / "OTHER.KVR"), ReadAll(dir_ / "prog.KVR"));

  Write("bad.kvs", "HNET 5\n  HOP y\n");
  ran = Kviro("asm bad.kvs");
  EXPECT_EQ(ran.status, 1);
  // Standard error is compared whole: one line for each error, then the count. The y stands in
  // column 7, after two blanks, HOP and one more blank.
  EXPECT_EQ(ran.err,
            "bad.kvs:1:1: ukendt instruktion \"HNET\"\n"
            "bad.kvs:2:7: udefineret etiket \"y\"\n"
            "kviro asm: 2 fejl; intet skrevet\n");
  EXPECT_EQ(ReadAll(dir_ / "bad.KVR"), "<missing>");
  // A program file already there must survive a source with errors, so it gets contents that the
  // test can recognise afterwards.
  Write("OLD.KVR", "old bytes");
  ran = Kviro("asm - -o OLD.KVR", "HNET\n");
  EXPECT_EQ(ran.status, 1);
  // Searching backwards from position 0 can only match at the start, so this asks whether the text
  // begins with the error. A source read from standard input is called <stdin>.
  EXPECT_EQ(ran.err.rfind("<stdin>:1:1: ukendt instruktion", 0), 0u) << ran.err;
  EXPECT_EQ(ReadAll(dir_ / "OLD.KVR"), "old bytes");

  struct Usage {
    std::string args;
    int status;
    std::string errHolds;
  };
  // Status 2 stands for a command line that cannot be used, status 1 for a file that cannot be
  // read, understood or written. The last row differs from its source only in the case of the
  // letters and is still refused.
  const std::vector<Usage> usages = {
      {"asm", 2, "KILDE mangler"},
      {"asm -", 2, "kræver -o PROGRAM"},
      {"asm prog.kvs -o", 2, "-o mangler"},
      {"asm missing.kvs", 1, "missing.kvs: filen findes ikke"},
      {"asm prog.kvs -o nodir/X.KVR", 1, "nodir/X.KVR: fejl ved skrivning"},
      // A device is written as it is: the write is tried, and fails.
      {"asm prog.kvs -o /dev/full", 1, "/dev/full: fejl under skrivning på fil\n"},
      {"dis", 2, "PROGRAM mangler"},
      {"dis prog.kvs", 1, "prog.kvs: data ikke brugbare: første linje"},
      {"asm prog.kvs -o PROG.KVS", 2, "PROGRAM må ikke være KILDE"},
  };
  for (const Usage& u : usages) {
    ran = Kviro(u.args);
    EXPECT_EQ(ran.status, u.status) << u.args;
    EXPECT_NE(ran.err.find(u.errHolds), std::string::npos) << u.args << "\n" << ran.err;
  }
  // Several rows above name prog.kvs, one of them as the target in capitals. None may have changed
  // the source.
  EXPECT_EQ(ReadAll(dir_ / "prog.kvs"), "start: IND 50\nUD 50\nHOP start\n");
  // One byte more than 1 MiB. Blanks alone would be an empty program, which is allowed, so only
  // the size can give the error.
  Write("huge.kvs", std::string((1 << 20) + 1, ' '));
  ran = Kviro("asm huge.kvs");
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.err.find("for stor"), std::string::npos);
}

TEST_F(CliAsm, DisPipedIntoAsmGivesTheFileByteForByte) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> word(-kWordMax, kWordMax), pc(0, 99);
  for (int round = 0; round < 5; ++round) {
    MachineState s;
    s.A = word(rng);
    s.P = static_cast<int16_t>(pc(rng));
    // The remainder is taken before the multiplication and keeps the sign of the word. Round 0
    // gives only -13, 0 and 13, and round 4 gives multiples of 13 from -65 to 65, so the programs
    // hold many equal cells and zeros.
    for (int16_t& cell : s.memory) cell = static_cast<int16_t>(word(rng) % (round + 2) * 13);
    // The first file is written by the library, not by asm, so the comparison does not set asm
    // against itself alone.
    ASSERT_EQ(SaveProgramSystemFile((dir_ / "P.KVR").string(), s), SaveResult::Ok);
    // The cd lets both commands use bare file names, and the quotes keep a path with blanks as one
    // word. The shell returns the status of asm, the last command in the pipe; a failure in dis
    // has to show in the status of asm or in the bytes compared below.
    const int raw =
        std::system(("cd '" + dir_.string() +
                     "' && '" KVIRO_BINARY "' dis P.KVR | '" KVIRO_BINARY "' asm - -o Q.KVR")
                        .c_str());
    ASSERT_EQ(raw, 0);
    EXPECT_EQ(ReadAll(dir_ / "Q.KVR"), ReadAll(dir_ / "P.KVR")) << "round " << round;
  }
}

}  // namespace
}  // namespace kviro::test
