// Running the built kviro binary from tests: a scratch directory, the command's exit status,
// standard output and standard error.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/assembler.h"
#include "core/case_file.h"
#include "core/program_file.h"

namespace kviro::test {

// A state from a list of cells, A and P.
inline MachineState State(const std::vector<int>& cells, int a = 0, int p = 0) {
  MachineState s;
  for (size_t i = 0; i < cells.size(); ++i) s.memory[i] = static_cast<int16_t>(cells[i]);
  s.A = a;
  s.P = static_cast<int16_t>(p);
  return s;
}

// The errors of a case file as "line:column: message".
inline std::vector<std::string> ErrorsOf(const CaseFile& file) {
  std::vector<std::string> errors;
  for (const SourceError& e : file.errors) {
    errors.push_back(std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.message);
  }
  return errors;
}

// IND from a list, read in order until none is left; nothing shown.
struct ListIo {
  std::vector<int16_t> values;
  size_t next = 0;
  bool ReadInput(MachineState& state, int cell) {
    if (next >= values.size()) return false;
    state.memory[cell] = values[next++];
    return true;
  }
  void WriteOutput(MachineState&, int16_t) {}
  void DivisionByZero(MachineState&) {}
  void CellChanged(MachineState&, int) {}
};

// Whether two states hold the same A, P and cells.
inline bool Same(const MachineState& a, const MachineState& b) {
  return a.A == b.A && a.P == b.P && std::equal(a.memory, a.memory + kMemoryCells, b.memory);
}

// What a run of the binary gave.
struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

// The contents of a file, or "<missing>".
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh directory for the test's files; commands run in it.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kviro-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::system(("chmod -R u+w '" + dir_.string() + "' 2>/dev/null").c_str());
    std::filesystem::remove_all(dir_);
  }

  // Runs "kviro ARGS" in the directory with the text on standard input; `shell` is put after
  // the command as given (for redirections).
  Ran Kviro(const std::string& args, const std::string& input = "",
            const std::string& shell = "") const {
    { std::ofstream(dir_ / ".stdin", std::ios::binary) << input; }
    const std::string command = "cd '" + dir_.string() + "' && '" KVIRO_BINARY "' " + args +
                                " <.stdin >.stdout 2>.stderr " + shell;
    const int raw = std::system(command.c_str());
    Ran ran;
    ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    ran.out = ReadAll(dir_ / ".stdout");
    ran.err = ReadAll(dir_ / ".stderr");
    return ran;
  }

  // Writes a file into the directory.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  // Assembles a source in process and saves it as a program file in the directory, under the
  // name's own bytes.
  void Program(const std::string& name, const std::string& source) const {
    const Assembly a = Assemble(source);
    ASSERT_TRUE(a.errors.empty()) << source << "\n" << a.errors[0].message;
    ASSERT_EQ(SaveProgramSystemFile((dir_ / name).string(), a.state), SaveResult::Ok);
  }

  // Runs a shell command in the directory; its standard output and error together, and the
  // exit status of the last command in it as the line "status N".
  std::string Shell(const std::string& command) const {
    const std::string line = "cd '" + dir_.string() + "' && { " + command +
                             "; echo \"status $?\"; } 2>&1 </dev/null | cat >.shell";
    std::system(line.c_str());
    return ReadAll(dir_ / ".shell");
  }

  // The names of the temporary files a safe write left in the directory.
  std::vector<std::string> LeftTemporaries() const {
    std::vector<std::string> left;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(".kviro-save-", 0) == 0) left.push_back(name);
    }
    return left;
  }

  std::filesystem::path dir_;
};

}  // namespace kviro::test
