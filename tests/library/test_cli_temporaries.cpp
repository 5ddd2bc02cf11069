// The temporary files of the subcommands' outputs and the signals that end a run: a signal that
// comes the moment a temporary file is made removes it as surely as one that comes later.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/subcommands.h"
#include "cli_helpers.h"

namespace {

int signalOnTemporary = 0;  // sent to the process the moment mkostemp made a file; 0 for none

}  // namespace

// The system's mkostemp, followed by the signal a test asks for: the moment when a signal
// leaves the file behind unless its handler knew the file before it was made.
extern "C" int mkostemp(char* name, int flags) {
  using Real = int (*)(char*, int);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "mkostemp"));
  const int fd = real(name, flags);
  if (fd >= 0 && signalOnTemporary != 0) raise(signalOnTemporary);
  return fd;
}

namespace kviro::test {
namespace {

class CliTemporaries : public CliTest {
 protected:
  // Runs a subcommand in a child process in the test's directory, its standard streams on
  // /dev/null, with the signal sent the moment a temporary file is made; the child's wait
  // status.
  int RunChild(const std::vector<std::string>& args, int sig) const {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_RDWR);
      if (null < 0 || chdir(dir_.c_str()) != 0) _exit(120);
      for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
      std::vector<std::string> copies = args;
      std::vector<char*> argv;
      for (std::string& a : copies) argv.push_back(a.data());
      argv.push_back(nullptr);
      signalOnTemporary = sig;
      _exit(cli::RunSubcommand(static_cast<int>(copies.size()), argv.data()));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
};

TEST_F(CliTemporaries, ASignalTheMomentATemporaryFileIsMadeRemovesIt) {
  Program("SUM.KVR", "IND 10\nIND 11\nHENT 10\nADD 11\nGEM 12\nUD 12\nSTOP\n");
  Write("s.kvs", "STOP\n");
  Write("c.txt", "3 4 -> 7\n");
  struct Case {
    std::vector<std::string> args;
    std::string output;  // the file the command would replace
  };
  const std::vector<Case> cases = {
      {{"run", "SUM.KVR", "--input", "3,4", "--trace", "T.TXT"}, "T.TXT"},
      {{"run", "SUM.KVR", "--input", "3,4", "--save", "OUT.KVR"}, "OUT.KVR"},
      {{"test", "c.txt", "SUM.KVR", "--csv", "R.CSV"}, "R.CSV"},
      {{"asm", "s.kvs", "-o", "S.KVR"}, "S.KVR"},
  };
  for (const int sig : {SIGTERM, SIGUSR1}) {
    for (const Case& c : cases) {
      Write(c.output, "old bytes");
      const int status = RunChild(c.args, sig);
      const std::string command =
          c.args[0] + " ... " + c.output + ", signal " + std::to_string(sig);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << command << ": " << status;
      EXPECT_EQ(ReadAll(dir_ / c.output), "old bytes") << command;
      EXPECT_EQ(LeftTemporaries(), std::vector<std::string>()) << command;
    }
  }
  // Without the signal each of them writes its file.
  for (const Case& c : cases) {
    const int status = RunChild(c.args, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.output << ": " << status;
    EXPECT_NE(ReadAll(dir_ / c.output), "old bytes") << c.output;
  }
  EXPECT_EQ(LeftTemporaries(), std::vector<std::string>());
}

}  // namespace
}  // namespace kviro::test
