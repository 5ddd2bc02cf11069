// The program file: what the writer writes, and what the reader accepts and refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "core/program_file.h"
#include "platform/file_system.h"

namespace kviro::test {
namespace {

// A state that no file of the tests holds, to see whether a refused read touched it.
MachineState Sentinel() {
  MachineState s;
  s.A = -4321;
  s.P = 77;
  // Each cell gets its own value from 1000 to 1099, so even a single overwritten cell is noticed.
  for (int i = 0; i < kMemoryCells; ++i) s.memory[i] = static_cast<int16_t>(1000 + i);
  return s;
}

bool SameState(const MachineState& a, const MachineState& b) {
  if (a.A != b.A || a.P != b.P) return false;
  for (int i = 0; i < kMemoryCells; ++i) {
    if (a.memory[i] != b.memory[i]) return false;
  }
  return true;
}

// The text the writer gives for a state, with the given line end.
std::string FileText(const MachineState& s, const std::string& eol = "\r\n") {
  // The form has 102 lines: the header, A and P on one line, then the 100 cells in address order,
  // each with its address first.
  std::string t = "KVIRO DECIMAL" + eol + std::to_string(s.A) + " " + std::to_string(s.P) + eol;
  for (int i = 0; i < kMemoryCells; ++i) {
    t += std::to_string(i) + " " + std::to_string(s.memory[i]) + eol;
  }
  return t;
}

// A valid file: A = 12, P = 3, cell i holds i * 11 - 500.
MachineState Sample() {
  MachineState s;
  s.A = 12;
  s.P = 3;
  // Cell 5 holds -445 and cell 99 holds 589, so both negative and positive values pass through the
  // reader.
  for (int i = 0; i < kMemoryCells; ++i) s.memory[i] = static_cast<int16_t>(i * 11 - 500);
  return s;
}

// Replaces the first occurrence of `from` in the text by `to`.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // A pattern that isn't found fails the test here. Otherwise the unchanged, valid text would be
  // tried under the name of another case.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Reads bytes into a sentinel state; gives the result and the state afterwards.
bool Read(const std::string& bytes, MachineState& state) {
  // The state is refilled before each read, so nothing from an earlier case can pass for a result
  // of this one.
  state = Sentinel();
  return ReadProgramBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), state)
             .result == ProgramFileResult::Ok;
}

TEST(ProgramFile, ReaderAcceptsAndRefuses) {
  const std::string good = FileText(Sample());
  // The line ends on both sides tie the pattern to the whole line of cell 5. Without the leading
  // one, "5 " could match inside another line, such as that of cell 15.
  const std::string cell5 = "\r\n5 " + std::to_string(Sample().memory[5]) + "\r\n";
  MachineState withBounds = Sample();
  withBounds.A = -9999;
  withBounds.P = 99;
  withBounds.memory[7] = 9999;
  withBounds.memory[8] = -9999;
  // An address at the very end of the file with no value after it counts as a cell holding 0.
  MachineState lastZero = Sample();
  lastZero.memory[99] = 0;
  MachineState cellFiveIsOne = Sample();
  cellFiveIsOne.memory[5] = 1;
  MachineState plusFive = Sample();
  plusFive.memory[5] = 5;
  const std::string lastLine = "99 " + std::to_string(Sample().memory[99]) + "\r\n";

  struct Case {
    const char* what;
    std::string bytes;
    bool loads;
    // Refused cases leave this at its default, and the loop compares their state with Sentinel()
    // instead.
    MachineState expected;  // when it loads
  };
  // Some numbers would look valid if they wrapped: 4294967308 is 2^32 + 12, which gives the
  // sample's own A of 12 in 32 bits, and 70005 gives 4469 in 16 bits. The range check must
  // therefore see the full value. Line ends separate numbers like blanks do, so a record may span
  // two lines. The literals with \x1a and \0 are split because a digit right after the escape
  // would become part of it. The explicit length 9 keeps the NUL inside the string.
  const std::vector<Case> cases = {
      {"the writer's form", good, true, Sample()},
      {"blanks and tabs between and before the numbers",
       Replace(good, cell5, "\r\n  5 \t\t " + std::to_string(Sample().memory[5]) + "\r\n"), true,
       Sample()},
      {"text after the second number",
       Replace(good, cell5, cell5.substr(0, cell5.size() - 2) + " TOM 0 junk\r\n"), true, Sample()},
      {"a plus sign", Replace(good, cell5, "\r\n5 +5\r\n"), true, plusFive},
      {"LF alone as the line end", FileText(Sample(), "\n"), true, Sample()},
      {"CR alone as the line end", FileText(Sample(), "\r"), true, Sample()},
      {"the bounds", FileText(withBounds), true, withBounds},
      {"lines after the 102nd", good + "garbage \x01\xff\r\n-1 x\r\n", true, Sample()},
      {"the last line holds 99 alone", good.substr(0, good.size() - lastLine.size()) + "99\r\n",
       true, lastZero},
      {"the last line holds 99 alone without a line end",
       good.substr(0, good.size() - lastLine.size()) + "99", true, lastZero},
      {"the numbers of a record on two lines",
       Replace(good, cell5, "\r\n5\r\n" + std::to_string(Sample().memory[5]) + "\r\n"), true,
       Sample()},
      {"header with a trailing blank", Replace(good, "DECIMAL", "DECIMAL "), false, {}},
      {"header in lower case", Replace(good, "KVIRO DECIMAL", "kviro decimal"), false, {}},
      {"header with two blanks", Replace(good, "KVIRO DECIMAL", "KVIRO  DECIMAL"), false, {}},
      {"header missing", good.substr(15), false, {}},
      {"empty file", "", false, {}},
      {"A above 9999", Replace(good, "\n12 3", "\n10000 3"), false, {}},
      {"A below -9999", Replace(good, "\n12 3", "\n-10000 3"), false, {}},
      {"P below 0", Replace(good, "\n12 3", "\n12 -1"), false, {}},
      {"P above 99", Replace(good, "\n12 3", "\n12 100"), false, {}},
      {"a cell above 9999", Replace(good, cell5, "\r\n5 10000\r\n"), false, {}},
      {"a cell beyond 16 bits", Replace(good, cell5, "\r\n5 70005\r\n"), false, {}},
      {"addresses out of order", Replace(good, "\r\n0 ", "\r\n1 "), false, {}},
      {"a file ending after line 101", good.substr(0, good.size() - lastLine.size()), false, {}},
      {"a letter in a token", Replace(good, cell5, "\r\n5 1x2\r\n"), false, {}},
      {"a lone minus", Replace(good, cell5, "\r\n5 -\r\n"), false, {}},
      {"a lone plus", Replace(good, cell5, "\r\n5 +\r\n"), false, {}},
      {"a sign in the middle", Replace(good, cell5, "\r\n5 3-4\r\n"), false, {}},
      {"forty digits", Replace(good, cell5, "\r\n5 " + std::string(40, '9') + "\r\n"), false, {}},
      {"forty digits of an address",
       Replace(good, cell5, "\r\n" + std::string(40, '9') + " 1\r\n"),
       false,
       {}},
      {"beyond 32 bits", Replace(good, "\n12 3", "\n4294967308 3"), false, {}},
      {"CTRL-Z in the middle",
       Replace(good, cell5,
               "\r\n5 \x1a"
               "0\r\n"),
       false,
       {}},
      {"a NUL byte ends a token",
       Replace(good, cell5,
               std::string("\r\n5 1\0"
                           "2\r\n",
                           9)),
       true, cellFiveIsOne},
      {"a line of a megabyte in the header", std::string(1 << 20, 'K') + good, false, {}},
      {"truncated in the middle", good.substr(0, good.size() / 2), false, {}},
  };
  for (const Case& c : cases) {
    MachineState state;
    const bool loaded = Read(c.bytes, state);
    EXPECT_EQ(loaded, c.loads) << c.what;
    if (loaded) {
      EXPECT_TRUE(SameState(state, c.expected)) << c.what;
    } else {
      // Many faults come after valid records, as in the truncated file, so the reader may not hand
      // over any part of the state before the whole file has passed.
      EXPECT_TRUE(SameState(state, Sentinel())) << c.what << ": a refused file changed the state";
    }
  }
}

TEST(ProgramFile, WriterWritesTheShortestFormWithCrLf) {
  MachineState s;
  s.A = -42;
  s.P = 17;
  s.memory[7] = 905;
  s.memory[8] = -9999;
  // mkdtemp replaces the X characters in place, so this must be a writable array and not a pointer
  // to a literal.
  char templ[] = "/tmp/kviro-pf-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string path = std::string(templ) + "/OUT.KVR";
  TextFile file;
  ASSERT_EQ(CreateTextForWriting(path, file), IoResult::Ok);
  EXPECT_TRUE(WriteProgramFile(file, s));
  // The commit comes before the file is opened again, so the comparison covers the finished file.
  ASSERT_EQ(CommitTextFile(file), IoResult::Ok);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), FileText(s));
  // FileText builds its text by the same rules as the writer, so this literal fixes the form
  // independently. The 30 characters are 15 for the header line, 8 for the registers, 5 for cell 0
  // and the start of cell 1.
  EXPECT_EQ(text.str().substr(0, 30), "KVIRO DECIMAL\r\n-42 17\r\n0 0\r\n1 ");
  std::system(("rm -rf '" + std::string(templ) + "'").c_str());
}

// Every reachable state written to a file reads back the same through the file layer.
TEST(ProgramFile, RandomStatesRoundTripThroughFiles) {
  char templ[] = "/tmp/kviro-pf-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string path = std::string(templ) + "/ROUND.KVR";
  // The fixed seed gives the same states on each run, so a failing round can be repeated.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> word(-kWordMax, kWordMax), pc(0, kMemoryCells - 1);
  for (int round = 0; round < 200; ++round) {
    MachineState s;
    // The first three rounds force edge values that chance might miss: the lowest A, then the
    // highest A with P at 99, then a memory of zeros.
    s.A = round == 0 ? -kWordMax : round == 1 ? kWordMax : word(rng);
    s.P = static_cast<int16_t>(round == 1 ? 99 : pc(rng));
    for (int16_t& cell : s.memory) cell = static_cast<int16_t>(round == 2 ? 0 : word(rng));
    TextFile out;
    // Every round writes to the same path, so content left over from the previous round would show
    // up in the comparison.
    ASSERT_EQ(CreateTextForWriting(path, out), IoResult::Ok);
    ASSERT_TRUE(WriteProgramFile(out, s));
    ASSERT_EQ(CommitTextFile(out), IoResult::Ok);
    TextFile in;
    ASSERT_EQ(OpenTextForReading(path, in), IoResult::Ok);
    // Starting from the sentinel, a field that the reader forgot to fill would differ from the
    // state written.
    MachineState back = Sentinel();
    ASSERT_EQ(ReadProgramFile(in, back).result, ProgramFileResult::Ok) << "round " << round;
    ASSERT_TRUE(SameState(back, s)) << "round " << round;
    EXPECT_EQ(in.fd, -1) << "the reader closes the file";
  }
  std::system(("rm -rf '" + std::string(templ) + "'").c_str());
}

// A refused file read through the file layer leaves the state alone and is closed.
TEST(ProgramFile, RefusedFileFromDiskLeavesTheState) {
  char templ[] = "/tmp/kviro-pf-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string path = std::string(templ) + "/BAD.KVR";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is opened below. Only the last address is wrong, so the reader has already
  // accepted A, P and 99 cells when it refuses.
  std::ofstream(path, std::ios::binary) << Replace(FileText(Sample()), "\r\n99 ", "\r\n98 ");
  TextFile in;
  ASSERT_EQ(OpenTextForReading(path, in), IoResult::Ok);
  MachineState state = Sentinel();
  EXPECT_EQ(ReadProgramFile(in, state).result, ProgramFileResult::BadCell);
  EXPECT_TRUE(SameState(state, Sentinel()));
  // The descriptor must be released on the refusing path too, since the caller does not close it.
  EXPECT_EQ(in.fd, -1);
  std::system(("rm -rf '" + std::string(templ) + "'").c_str());
}

}  // namespace
}  // namespace kviro::test
