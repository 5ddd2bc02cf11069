// The assembler's address forms (label+N, labels with Danish letters, "label @ N"), its "#"
// comments, its warnings and its map of the source; and the readable listing of dis, which the
// assembler turns back into the same state for every state a program file can hold.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "cli_helpers.h"
#include "core/assembler.h"
#include "core/program_file.h"

namespace kviro::test {
namespace {

// The errors or warnings as "line:column: message".
std::vector<std::string> Lines(const std::vector<SourceError>& errors) {
  std::vector<std::string> lines;
  for (const SourceError& e : errors) lines.push_back(ErrorLine("f", e).substr(2));
  return lines;
}

TEST(AssemblerForms, LabelsWithOffsetsDanishLettersCommentsAndNamedCells) {
  struct Case {
    std::string source;
    MachineState expected;
  };
  const std::vector<Case> cases = {
      {"HENT tab+2\ntab: 1\n2\n3\n", State({203, 1, 2, 3})},
      {"HENT tab + 2\ntab: 1\n", State({203, 1})},
      {"HENT tab +2\ntab: 1\n", State({203, 1})},
      {"HENT tab+0\ntab: 1\n", State({201, 1})},
      {"HOP slut+1\nslut: STOP\n", State({1002, 100})},
      {"P=start+1\nstart: TOM\nSTOP\n", State({0, 100}, 0, 1)},
      {"løkke: HOP LØKKE\n", State({1000})},
      {"Æble: 5\nHENT æble\nUD ÆBLE\n", State({5, 200, 900})},
      {"å_2: 0\nøst9: HOP Å_2\nHNUL øST9\n", State({0, 1000, 1101})},
      {"# a comment\nSTOP # after a statement\n#UD 5\n", State({100})},
      {"STOP ; semicolon # then hash\nUD 1 # hash ; then semicolon\n", State({100, 901})},
      {"x @ 50\nHENT x\n", State({250})},
      {"x @ 50\nHENT x+9\nUD x\n", State({259, 950})},
      {"HOP end\nend @ 99\n", State({1099})},
      {"a: b @ 7\nHENT a\nGEM b\n", State({200, 307})},
      {"n @ 40\nP=n\n", State({}, 0, 40)},
      {"IND n\nUD n\nSTOP\nn @ 5\n", State({805, 905, 100})},
      // A label names the cell its statement is placed in, wherever an "@ N" before it moves.
      {"HOP x\nx: @ 5\nSTOP\n", State({1005, 0, 0, 0, 0, 100})},
      {"HOP x\nx:@5\nSTOP\n", State({1005, 0, 0, 0, 0, 100})},
      {"HOP x\nx:\n@ 5\nSTOP\n", State({1005, 0, 0, 0, 0, 100})},
      {"HOP x\nx: ; waits\n\nP=0\ny @ 9\n@ 5\nSTOP\n", State({1005, 0, 0, 0, 0, 100})},
      {"HOP x\nx:\ny:\n@ 3\n@ 5\nSTOP\nHOP y\n", State({1005, 0, 0, 0, 0, 100, 1005})},
      {"HOP x\nx: @ 7\n", State({1007})},
      {"HOP x\nx: STOP\n@ 5\nSTOP\n", State({1001, 100, 0, 0, 0, 100})},
      {"STOP\rHOP 0\n", State({100, 1000})},
      {"x: UD x\r\rSTOP\r\n\rHOP x", State({900, 100, 1000})},
  };
  for (const Case& c : cases) {
    const Assembly a = Assemble(c.source);
    ASSERT_TRUE(a.errors.empty()) << c.source << "\n" << a.errors[0].message;
    EXPECT_TRUE(Same(a.state, c.expected)) << c.source;
  }
}

TEST(AssemblerForms, ErrorsOfTheNewFormsWithTheirLinesAndColumns) {
  struct Case {
    std::string source;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"HENT x+1\n", {"1:6: udefineret etiket \"x\""}},
      {"x: 0\nHENT x+100\n", {"2:6: adresse uden for 0..99: x+100 (100)"}},
      {"@ 98\nx: 0\nHENT x + 5\n", {"3:6: adresse uden for 0..99: x+5 (103)"}},
      {"x: 0\nHENT x+99999999999999999999\n",
       {"2:6: adresse uden for 0..99: x+99999999999999999999"}},
      {"HENT x +\nx: 0\n", {"1:8: \"+\" skal følges af et tal"}},
      {"HENT x + -1\nx: 0\n", {"1:8: \"+\" skal følges af et tal"}},
      {"HENT x-1\nx: 0\n", {"1:7: uventet \"-1\" efter sætningen"}},
      {"P=x+\nx: 0\n", {"1:4: \"+\" skal følges af et tal"}},
      {"x @ 100\n", {"1:5: adresse uden for 0..99: 100"}},
      {"x @\n", {"1:3: \"@\" skal følges af en adresse"}},
      {"x @ y\n", {"1:3: \"@\" skal følges af en adresse"}},
      {"x @ 5 6\n", {"1:7: uventet \"6\" efter sætningen"}},
      {"x @ 5\nx: 0\n", {"2:1: etiketten \"x\" er defineret to gange (første gang i linje 1)"}},
      {"løkke: 0\nLØKKE: 0\n",
       {"2:1: etiketten \"LØKKE\" er defineret to gange (første gang i linje 1)"}},
      {"HENT ü\n", {"1:6: ugyldigt tegn \"ü\""}},
      {"æ€: 0\n", {"1:2: ugyldigt tegn \"€\""}},
      {"9x: 0\n",
       {"1:1: etiketten \"9x\" begynder med et ciffer; en etiket begynder med et bogstav eller "
        "\"_\""}},
      {"HENT \xC3\n",
       {"1:6: byten 0xC3 er ikke UTF-8 (filen er vist gemt som Latin-1 eller lignende); gem "
        "filen som UTF-8"}},
      // A character that shows as nothing or as a blank is named by its code.
      {"9\xC2\xA0\n", {"1:2: ugyldigt tegn \"<U+00A0>\""}},
      {"\xEF\xBB\xBF\xEF\xBB\xBFSTOP\n", {"1:1: ugyldigt tegn \"<U+FEFF>\""}},
      {"HOP \xE2\x80\xAEx\nx: 0\n", {"1:5: ugyldigt tegn \"<U+202E>\""}},
      {"STOP\xE2\x80\x8B\n", {"1:5: ugyldigt tegn \"<U+200B>\""}},
      // A lone CR ends a line, as CR LF and LF do.
      {"STOP\rHNET 5\n", {"2:1: ukendt instruktion \"HNET\""}},
      {"STOP\r\rHNET 5\r\nHNET\n",
       {"3:1: ukendt instruktion \"HNET\"", "4:1: ukendt instruktion \"HNET\""}},
  };
  for (const Case& c : cases) {
    const Assembly a = Assemble(c.source);
    EXPECT_EQ(Lines(a.errors), c.errors) << c.source;
    EXPECT_TRUE(a.warnings.empty()) << c.source;
  }
}

TEST(AssemblerForms, MessagesThatSayWhatIsWrong) {
  struct Case {
    std::string source;
    std::vector<std::string> errors;
  };
  // 25 uses of a label whose line lacks its colon: the cause comes first, the uses after it.
  std::string uses;
  for (int i = 0; i < 25; ++i) uses += "HOP slut\n";
  std::vector<std::string> useErrors = {"26:1: ukendt instruktion \"slut\""};
  for (int i = 1; i <= 25; ++i) {
    useErrors.push_back(std::to_string(i) +
                        ":5: udefineret etiket \"slut\" (måske på grund af fejlen i linje 26)");
  }
  const std::string utf16le("\xFF\xFES\0T\0O\0P\0\n\0", 12);
  const std::string utf16be("\0S\0T\0O\0P\0\n", 10);
  const std::string notAMinus = " (\"\xE2\x88\x92\" er U+2212, ikke et minus: skriv -)";
  const std::vector<Case> cases = {
      // A minus sign pasted from a handout, and the dashes that look like a minus.
      {"HENT \xE2\x88\x92"
       "5\n",
       {"1:6: ugyldigt tegn \"\xE2\x88\x92\"" + notAMinus}},
      {"A=\xE2\x88\x92"
       "3\n",
       {"1:3: ugyldigt tegn \"\xE2\x88\x92\"" + notAMinus}},
      {"\xE2\x80\x93"
       "7\n",
       {"1:1: ugyldigt tegn \"\xE2\x80\x93\" (\"\xE2\x80\x93\" er U+2013, ikke et minus: skriv "
        "-)"}},
      // Digits run into a name.
      {"1loop: HOP 0\n",
       {"1:1: etiketten \"1loop\" begynder med et ciffer; en etiket begynder med et bogstav "
        "eller \"_\""}},
      {"HENT 2x\n",
       {"1:6: \"2x\" er hverken et tal eller et navn; et navn begynder med et bogstav eller "
        "\"_\""}},
      // A label on a line with an error is defined all the same: its uses add nothing.
      {"loop: HENT \xE2\x88\x92"
       "5\nHOP loop\n",
       {"1:12: ugyldigt tegn \"\xE2\x88\x92\"" + notAMinus}},
      {uses + "slut STOP\n", useErrors},
      // An undefined label without another error stays in its place.
      {"HOP a\nHOP b\n", {"1:5: udefineret etiket \"a\"", "2:5: udefineret etiket \"b\""}},
      // A file in another encoding: one error, not one for every letter beyond ASCII.
      {"l\xF8kke: HOP l\xF8kke\nHENT \xE6\n\xE5: 0\n",
       {"1:2: byten 0xF8 er ikke UTF-8 (filen er vist gemt som Latin-1 eller lignende); gem "
        "filen som UTF-8"}},
      {"STOP\r\nx: HENT \xE6\n",
       {"2:9: byten 0xE6 er ikke UTF-8 (filen er vist gemt som Latin-1 eller lignende); gem "
        "filen som UTF-8"}},
      // A byte in a comment is never read: a Latin-1 letter there is left as it is.
      {"STOP ; l\xF8kke\nHENT \xE6\n",
       {"2:6: byten 0xE6 er ikke UTF-8 (filen er vist gemt som Latin-1 eller lignende); gem "
        "filen som UTF-8"}},
      {"STOP ; l\xF8kke\n", {}},
      {utf16le, {" filen er gemt som UTF-16; gem filen som UTF-8"}},
      {utf16be, {" filen er gemt som UTF-16; gem filen som UTF-8"}},
      // A combining mark with nothing before it to sit on is named by its code.
      {"HENT \xCC\x81\n", {"1:6: ugyldigt tegn \"<U+0301>\""}},
      {"HENT e\xCC\x81\n", {"1:7: ugyldigt tegn \"<U+0301>\""}},
  };
  for (const Case& c : cases) {
    const Assembly a = Assemble(c.source);
    EXPECT_EQ(Lines(a.errors), c.errors) << c.source;
  }
  // Where the mark has a letter to sit on, it is left as it is.
  EXPECT_EQ(VisibleText("e\xCC\x81"), "e\xCC\x81");
  EXPECT_EQ(VisibleText("\xCC\x81x"), "<U+0301>x");
  EXPECT_EQ(VisibleText("\xE2\x80\x8B\xCC\x81"), "<U+200B><U+0301>");
}

TEST(AssemblerForms, WarningsForAProgramThatCannotStopOrRunsIntoItsData) {
  struct Case {
    std::string source;
    std::vector<std::string> warnings;
  };
  const std::vector<Case> cases = {
      {"IND 5\nUD 5\nSTOP\n", {}},
      {"STOP\n5\n", {}},
      {"HOP over\n850\nover: STOP\n", {}},
      {"IND 5\nUD 5\n", {"advarsel: ingen STOP kan nås fra P (celle 0)"}},
      {"", {"advarsel: ingen STOP kan nås fra P (celle 0)"}},
      {"STOP\nP=go\n5\ngo: HOP go\n", {"2:3: advarsel: ingen STOP kan nås fra P (celle 2)"}},
      {"HENT x\nx:   5\nSTOP\n", {"2:6: advarsel: data i celle 1 kan nås som instruktion fra P"}},
      // Both ways of a conditional jump are followed.
      {"HNUL end\n850\nend: STOP\n",
       {"2:1: advarsel: data i celle 1 kan nås som instruktion fra P"}},
      {"HNEG end\nSTOP\nend: 7\n8\nHOP 0\n",
       {"3:6: advarsel: data i celle 2 kan nås som instruktion fra P",
        "4:1: advarsel: data i celle 3 kan nås som instruktion fra P"}},
      // Running past cell 99 goes on at cell 0.
      {"-5\nSTOP\n@ 99\nUD 0\nP=99\n",
       {"1:1: advarsel: data i celle 0 kan nås som instruktion fra P"}},
      // A word that is no instruction executes as TOM and runs on.
      {"HOP data\nSTOP\n@ 50\ndata: -1234\nHOP 1\n",
       {"4:7: advarsel: data i celle 50 kan nås som instruktion fra P"}},
  };
  for (const Case& c : cases) {
    const Assembly a = Assemble(c.source);
    ASSERT_TRUE(a.errors.empty()) << c.source << "\n" << a.errors[0].message;
    std::vector<std::string> got;
    for (const SourceError& w : a.warnings) {
      got.push_back(w.line == 0 ? w.message : ErrorLine("f", w).substr(2));
    }
    EXPECT_EQ(got, c.warnings) << c.source;
  }
}

TEST(AssemblerForms, TheMapOfTheSource) {
  const Assembly a = Assemble("a: IND b\nb: 0\nc @ 50\n  HOP a\n  ; nothing\nd:\n");
  ASSERT_TRUE(a.errors.empty());
  ASSERT_EQ(a.labels.size(), 4u);
  const std::vector<std::tuple<std::string, int, int>> expected = {
      {"a", 0, 1}, {"b", 1, 2}, {"c", 50, 3}, {"d", 3, 6}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(a.labels[i].name, std::get<0>(expected[i]));
    EXPECT_EQ(a.labels[i].address, std::get<1>(expected[i]));
    EXPECT_EQ(a.labels[i].line, std::get<2>(expected[i]));
  }
  EXPECT_EQ(a.use[0], CellUse::Instruction);
  EXPECT_EQ(a.use[1], CellUse::Data);
  EXPECT_EQ(a.use[2], CellUse::Instruction);
  EXPECT_EQ(a.use[50], CellUse::Unplaced);
  EXPECT_EQ(a.placedLine[0], 1);
  EXPECT_EQ(a.placedLine[1], 2);
  EXPECT_EQ(a.placedLine[2], 4);
  EXPECT_EQ(a.placedLine[3], 0);
  // A label before an "@ N" names cell N in the map too (the trace shows it there).
  const Assembly moved = Assemble("x:\n@ 5\nSTOP\n");
  ASSERT_EQ(moved.labels.size(), 1u);
  EXPECT_EQ(moved.labels[0].address, 5);
}

TEST(Listing, ReadableFormsOfItsCells) {
  struct Case {
    MachineState state;
    std::string listing;  // after the title line
  };
  const std::vector<Case> cases = {
      // Nothing but zero cells.
      {State({}), "P=0\n"},
      {State({}, 5, 42), "A=5\nP=42\n"},
      // STOP and TOM show an address only when it is not 0; a word that is no instruction
      // reached from P says how it runs.
      {State({5, 105, 100}),
       "P=start\n"
       "start:  TOM  5         ;  0:   0005\n"
       "        STOP 5         ;  1:   0105\n"
       "        100            ;  2:   0100\n"},
      {State({5, -1234, 1300, 100}),
       "P=start\n"
       "start:  TOM  5         ;  0:   0005\n"
       "        -1234          ;  1:  -1234  (udføres som TOM)\n"
       "        1300           ;  2:   1300  (udføres som TOM)\n"
       "        STOP           ;  3:   0100\n"},
      // Every address stands in one column, a number's as a label's.
      {State({1, 1003, 0, 199}),
       "P=start\n"
       "start:  TOM  1         ;  0:   0001\n"
       "        HOP  kode03    ;  1:   1003\n"
       "@ 3\n"
       "kode03: STOP 99        ;  3:   0199\n"},
      // A cell that is an instruction and used as data by another is code.
      {State({200, 100}),
       "P=start\n"
       "start:  HENT start     ;  0:   0200\n"
       "        STOP           ;  1:   0100\n"},
      // P in the zero cells at the end: no label, the cells stay left out.
      {State({100}, 0, 7), "P=7\n        STOP           ;  0:   0100\n"},
      // A zero cell inside the code is TOM; an unreached gap is placed over.
      {State({0, 1005, 0, 0, 0, 100}),
       "P=start\n"
       "start:  TOM            ;  0:   0000\n"
       "        HOP  kode05    ;  1:   1005\n"
       "@ 5\n"
       "kode05: STOP           ;  5:   0100\n"},
      // Running past 99 into cell 0.
      {[] {
         MachineState s = State({100});
         s.memory[99] = 905;
         s.P = 99;
         return s;
       }(),
       "P=start\n"
       "        STOP           ;  0:   0100\n"
       "@ 5\n"
       "data05: 0              ;  5:   0000\n"
       "@ 99\n"
       "start:  UD   data05    ; 99:   0905\n"},
  };
  for (const Case& c : cases) {
    const std::string text = Disassemble(c.state, "T");
    EXPECT_EQ(text, "; T\n" + c.listing);
    const Assembly back = Assemble(text);
    ASSERT_TRUE(back.errors.empty()) << text << back.errors[0].message;
    EXPECT_TRUE(Same(back.state, c.state)) << text;
  }
}

// States that are hard on a listing: every corner of the ranges, P at the edges, code that
// wraps, labels on zero cells at the end, self-reference, words that are no instructions.
std::vector<MachineState> TrickyStates() {
  std::vector<MachineState> states;
  states.push_back(State({}));
  states.push_back(State({}, -9999, 99));
  states.push_back(State({}, 9999, 0));
  MachineState full;
  for (int i = 0; i < kMemoryCells; ++i) full.memory[i] = static_cast<int16_t>(1200 + i);
  states.push_back(full);  // HNEG to itself everywhere
  for (const int value : {-9999, 9999, -1, 1, 1299, 1300, 100, 1000, 99}) {
    MachineState s;
    for (int16_t& cell : s.memory) cell = static_cast<int16_t>(value);
    for (const int p : {0, 50, 99}) {
      s.P = static_cast<int16_t>(p);
      states.push_back(s);
    }
  }
  MachineState last = State({});
  last.memory[99] = 1099;
  last.P = 99;
  states.push_back(last);  // HOP 99 at 99
  MachineState wraps = State({100});
  wraps.memory[98] = 850;
  wraps.memory[99] = 950;
  wraps.P = 98;
  states.push_back(wraps);
  MachineState uses = State({250, 351, 452, 553, 654, 755, 856, 957, 100});
  states.push_back(uses);  // every data instruction, each on a zero cell at the end
  uses.P = 60;
  states.push_back(uses);
  MachineState selfish = State({300, 1100, 1201, 1002});  // GEM into itself, jumps back
  states.push_back(selfish);
  MachineState named = State({1099, 0, 0, 7});  // a jump to a zero cell at the end
  states.push_back(named);
  named.P = 3;
  states.push_back(named);
  return states;
}

TEST(Listing, TrickyStatesComeBackWhole) {
  for (const MachineState& s : TrickyStates()) {
    const std::string text = Disassemble(s, "tricky");
    const Assembly back = Assemble(text);
    ASSERT_TRUE(back.errors.empty()) << text << "\n" << back.errors[0].message;
    EXPECT_TRUE(Same(back.state, s)) << text;
    EXPECT_EQ(ProgramFileText(back.state), ProgramFileText(s));
  }
}

TEST(Listing, RandomStatesComeBackWhole) {
  std::mt19937 rng(16);
  std::uniform_int_distribution<int> word(-kWordMax, kWordMax), instruction(0, 1299),
      cell(0, kMemoryCells - 1), style(0, 3);
  for (int round = 0; round < 3000; ++round) {
    MachineState s;
    s.A = rng() % 3 == 0 ? 0 : word(rng);
    s.P = static_cast<int16_t>(cell(rng));
    const int kind = style(rng);
    const int used = cell(rng) + 1;  // the cells before the zero cells at the end
    for (int i = 0; i < used; ++i) {
      switch (kind) {
        case 0:  // any word
          s.memory[i] = static_cast<int16_t>(word(rng));
          break;
        case 1:  // instructions
          s.memory[i] = static_cast<int16_t>(instruction(rng));
          break;
        case 2:  // mostly zero cells
          s.memory[i] = static_cast<int16_t>(rng() % 4 == 0 ? instruction(rng) : 0);
          break;
        default:  // jumps and data instructions on the first cells, and STOP
          s.memory[i] =
              static_cast<int16_t>((rng() % 13) * 100 + static_cast<int>(rng() % (used + 1)) % 100);
          break;
      }
    }
    const std::string text = Disassemble(s, "round " + std::to_string(round));
    const Assembly back = Assemble(text);
    ASSERT_TRUE(back.errors.empty()) << text << "\n" << back.errors[0].message;
    ASSERT_TRUE(Same(back.state, s)) << "round " << round << "\n" << text;
  }
}

class CliListing : public CliTest {};

TEST_F(CliListing, DisPipedIntoAsmGivesEveryFileBackByteForByte) {
  std::vector<MachineState> states = TrickyStates();
  std::mt19937 rng(1616);
  std::uniform_int_distribution<int> word(-kWordMax, kWordMax), instruction(0, 1299);
  for (int round = 0; round < 20; ++round) {
    MachineState s;
    s.A = word(rng);
    s.P = static_cast<int16_t>(rng() % kMemoryCells);
    for (int16_t& c : s.memory) c = static_cast<int16_t>(rng() % 2 ? instruction(rng) : word(rng));
    states.push_back(s);
  }
  for (size_t i = 0; i < states.size(); ++i) {
    ASSERT_EQ(SaveProgramSystemFile((dir_ / "P.KVR").string(), states[i]), SaveResult::Ok);
    const std::string shell =
        Shell("'" KVIRO_BINARY "' dis P.KVR | '" KVIRO_BINARY "' asm - -o Q.KVR 2>/dev/null");
    EXPECT_EQ(shell, "status 0\n") << i;
    EXPECT_EQ(ReadAll(dir_ / "Q.KVR"), ReadAll(dir_ / "P.KVR")) << "state " << i;
  }
}

}  // namespace
}  // namespace kviro::test
