// Why the program file reader refuses a file, and the safe save of a whole program file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/program_file.h"

namespace kviro {
namespace {

// The text of a program file for a state, as the writer writes it.
std::string FileText(const MachineState& s) {
  // Every line ends in CR LF, including the last. The cases below depend on this when they search
  // for "\r\n" before a cell number and when they cut the last line off.
  std::string text = "KVIRO DECIMAL\r\n" + std::to_string(s.A) + " " + std::to_string(s.P) + "\r\n";
  for (int i = 0; i < kMemoryCells; ++i) {
    text += std::to_string(i) + " " + std::to_string(s.memory[i]) + "\r\n";
  }
  return text;
}

// Replaces the first occurrence of from.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // A pattern that is not found fails the test here; otherwise the case would go on with an
  // unaltered file and its name would mislead.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ProgramFileReasons, TheFirstProblemInFileOrderIsNamed) {
  MachineState s;
  s.A = 12;
  s.P = 3;
  const std::string good = FileText(s);
  struct Case {
    const char* what;
    std::string bytes;
    ProgramFileResult result;
    int cell;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"good", good, ProgramFileResult::Ok, 0, ""},
      {"header", Replace(good, "DECIMAL", "decimal"), ProgramFileResult::BadHeader, 0,
       "første linje er ikke \"KVIRO DECIMAL\""},
      {"header and a cell", Replace(Replace(good, "DECIMAL", "X"), "\r\n7 0", "\r\n7 x"),
       ProgramFileResult::BadHeader, 0, "første linje er ikke \"KVIRO DECIMAL\""},
      {"A too big", Replace(good, "\n12 3", "\n10000 3"), ProgramFileResult::BadRegisters, 0,
       "linje 2 (A og P) er ikke gyldig"},
      {"P not a number", Replace(good, "\n12 3", "\n12 x"), ProgramFileResult::BadRegisters, 0,
       "linje 2 (A og P) er ikke gyldig"},
      {"cell 0 address", Replace(good, "\r\n0 0", "\r\n1 0"), ProgramFileResult::BadCell, 0,
       "linjen for celle 0 (linje 3) er ikke gyldig"},
      {"cell 42 value", Replace(good, "\r\n42 0", "\r\n42 10000"), ProgramFileResult::BadCell, 42,
       "linjen for celle 42 (linje 45) er ikke gyldig"},
      {"cell 7 token then cell 9",
       Replace(Replace(good, "\r\n7 0", "\r\n7 1x"), "\r\n9 0", "\r\n9 -"),
       ProgramFileResult::BadCell, 7, "linjen for celle 7 (linje 10) er ikke gyldig"},
      {"ends after cell 98", good.substr(0, good.size() - 6), ProgramFileResult::BadCell, 99,
       "linjen for celle 99 (linje 102) er ikke gyldig"},
      {"empty", "", ProgramFileResult::BadHeader, 0, "første linje er ikke \"KVIRO DECIMAL\""},
  };
  for (const Case& c : cases) {
    MachineState state;
    // 77 is in none of the files, so finding it afterwards shows that a refused read left A alone.
    state.A = 77;
    const ProgramFileRead read =
        ReadProgramBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), state);
    EXPECT_EQ(read.result, c.result) << c.what;
    EXPECT_EQ(read.cell, c.cell) << c.what;
    EXPECT_EQ(ProgramFileProblem(read), c.problem) << c.what;
    if (c.result != ProgramFileResult::Ok) {
      EXPECT_EQ(state.A, 77) << c.what;
    }
  }
}

TEST(ProgramFileReasons, ADirectoryReadsAsAReadErrorOrCannotBeOpened) {
  TextFile file;
  // Opening a directory may fail at once or only at the first read, depending on the platform, so
  // the test accepts any result but Ok.
  EXPECT_NE(OpenTextForReading("/", file), IoResult::Ok);
}

TEST(ProgramFileReasons, SaveReplacesTheFileOnlyWhenWholeAndRefusesWhatItCannotCreate) {
  // mkdtemp writes the chosen name over the six X's, so this must be a writable array and not a
  // pointer to a literal.
  char templ[] = "/tmp/kviro-save-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string dir = templ;
  MachineState s;
  s.A = -5;
  s.P = 99;
  s.memory[99] = -9999;
  EXPECT_EQ(SaveProgramSystemFile(dir + "/A.KVR", s), SaveResult::Ok);
  // Binary mode keeps CR LF as it is, so the comparison covers every byte.
  std::ifstream in(dir + "/A.KVR", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), FileText(s));
  EXPECT_EQ(SaveProgramSystemFile(dir + "/missing/A.KVR", s), SaveResult::CannotCreate);
  // On Linux this device fails every write for lack of space. The expected result is the same as
  // for the missing directory above.
  EXPECT_EQ(SaveProgramSystemFile("/dev/full", s), SaveResult::CannotCreate);
  // The checks above are EXPECTs, which do not end the test, so the directory is removed even when
  // one of them fails.
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace kviro
