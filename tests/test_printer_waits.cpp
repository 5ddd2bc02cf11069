// Keys typed while the printer keeps the listing waiting: a print command that reads slowly or
// never ends, and a named pipe whose reader stopped reading.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/machine_state.h"
#include "harness.h"
#include "platform/printer.h"
#include "workbench/host/host_services.h"
#include "workbench/printing/listing.h"
#include "workbench/screen/help_panel.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

// Polls that take the listing past its 50 lines and some way into the wait that follows.
constexpr int kPollsIntoTheWait = 70;

// The listing of a memory of zeros with an empty file name.
std::string ZeroListing() {
  std::string out = "\r\n      KVIRO  DECIMAL " + std::string(23, ' ') +
                    "\r\n      =======================================\r\n\r\n\r\n\r\n";
  for (int i = 0; i < 50; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "         %2d:   0000             %2d:   0000\r\n", i, i + 50);
    out += line;
  }
  return out + "\r\n\r\n\r\n";
}

void ExpectStopQuestion() {
  EXPECT_TRUE(RowReads(13, 10, "Ønskes printeroutput"));
  EXPECT_TRUE(RowReads(16, 11, "stoppet (j/n)?"));
}

void ExpectMainMenu() {
  EXPECT_NE(ScreenRow(1).find("HOVEDMENU"), std::string::npos) << DumpScreen();
  EXPECT_EQ(CurrentMenu, MenuId::Main);
  EXPECT_EQ(ScreenRow(10).find("printeroutput"), std::string::npos) << DumpScreen();
}

// Whether a process is gone, reaped included (a zombie still answers kill 0).
bool ProcessGone(int pid) {
  return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

class PrinterWaitTest : public ScratchDirectoryTest {
 protected:
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    out_ = dir_ / "job.prn";
  }
  void TearDown() override {
    SetPrinterTarget("");
    ScratchDirectoryTest::TearDown();
  }
  // A print command that takes one line of the listing every so many seconds.
  void ChooseSlowCommand(const char* seconds) {
    fs::path command = dir_ / "slow.sh";
    {
      std::ofstream s(command);
      s << "#!/bin/sh\nwhile IFS= read -r line; do printf '%s\\n' \"$line\" >> " << out_.string()
        << "; sleep " << seconds << "; done\n";
    }
    fs::permissions(command, fs::perms::owner_all);
    SetPrinterTarget("|" + command.string());
  }
  std::function<void()> NoteHostCalls() {
    return [this] { hostCalls_ = HostCall159Count; };
  }
  fs::path out_;
  int hostCalls_ = 0;
};

TEST_F(PrinterWaitTest, EscWhileTheCommandReadsAsksAndGivesTheJobUp) {
  ChooseSlowCommand("0.02");
  int pid = -1;
  KeyScript script;
  script.Then(NoteHostCalls()).Type("P").AfterPolls(kPollsIntoTheWait).Then([&] {
    pid = PrinterChannel.pid;
  });
  script.Esc().Then(ExpectStopQuestion).Type("j").Then([&] {
    ExpectMainMenu();
    EXPECT_TRUE(ProcessGone(pid)) << pid;
    EXPECT_EQ(PrinterChannel.pid, -1);
    EXPECT_LT(FileContents(out_).size(), ZeroListing().size() / 2);
    EXPECT_EQ(HostCall159Count, hostCalls_);
  });
  // The next listing starts a new job, which the command prints whole.
  script.Then([&] { fs::remove(out_); }).Type("P").AfterPolls(100000).Then([&] {
    ExpectMainMenu();
    EXPECT_EQ(FileContents(out_), ZeroListing());
    EXPECT_EQ(HostCall159Count, hostCalls_ + 1);
  });
  const RunOutcome outcome = RunScript(script);
  EXPECT_FALSE(outcome.ended) << "the program quit";
}

TEST_F(PrinterWaitTest, NoAtTheStopQuestionGoesOnWaiting) {
  ChooseSlowCommand("0.01");
  KeyScript script;
  script.Then(NoteHostCalls()).Type("P").AfterPolls(kPollsIntoTheWait).Esc();
  script.Then(ExpectStopQuestion).Type("n").AfterPolls(100000).Then([&] {
    ExpectMainMenu();
    EXPECT_EQ(FileContents(out_), ZeroListing());
    EXPECT_EQ(HostCall159Count, hostCalls_ + 1);
  });
  RunScript(script);
}

TEST_F(PrinterWaitTest, OtherKeysTypedDuringTheWaitDoNothingLater) {
  ChooseSlowCommand("0.01");
  KeyScript script;
  // E would start Edit, F1 show the help, ESC quit and j confirm it.
  script.Type("P").AfterPolls(kPollsIntoTheWait).Type("e").Ext(kScanF1).Type("A").Type("q");
  script.AfterPolls(100000).Then([&] {
    ExpectMainMenu();
    EXPECT_FALSE(HelpShown);
    EXPECT_EQ(FileContents(out_), ZeroListing());
  });
  const RunOutcome outcome = RunScript(script);
  EXPECT_FALSE(outcome.ended);
}

TEST_F(PrinterWaitTest, CommandThatNeverEndsIsEndedByItsIdAndReaped) {
  // Takes the listing into the pipe, never reads it and never ends by itself (within the test).
  SetPrinterTarget("|sleep 8");
  int first = -1;
  KeyScript script;
  script.Then(NoteHostCalls()).Type("P").AfterPolls(kPollsIntoTheWait).Then([&] {
    first = PrinterChannel.pid;
    EXPECT_GT(first, 0);
  });
  script.Esc().Then(ExpectStopQuestion).Type("j").Then([&] {
    ExpectMainMenu();
    EXPECT_TRUE(ProcessGone(first)) << first;
    EXPECT_EQ(HostCall159Count, hostCalls_);
  });
  // The next listing starts the command again, and it can be given up again.
  script.Type("P").AfterPolls(kPollsIntoTheWait).Then([&] {
    EXPECT_GT(PrinterChannel.pid, 0);
    EXPECT_NE(PrinterChannel.pid, first);
    first = PrinterChannel.pid;
  });
  script.Esc().Type("j").Then([&] {
    ExpectMainMenu();
    EXPECT_TRUE(ProcessGone(first)) << first;
  });
  const RunOutcome outcome = RunScript(script);
  EXPECT_FALSE(outcome.ended) << "the program quit";
}

TEST_F(PrinterWaitTest, CommandThatIgnoresTerminationIsKilled) {
  fs::path command = dir_ / "stubborn.sh";
  {
    std::ofstream s(command);
    // Ends by itself after about ten seconds, so that a program waiting for it is not stuck.
    s << "#!/bin/sh\ntrap '' TERM\ni=0\nwhile [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n";
  }
  fs::permissions(command, fs::perms::owner_all);
  SetPrinterTarget("|" + command.string());
  int pid = -1;
  KeyScript script;
  script.Type("P").AfterPolls(kPollsIntoTheWait).Then([&] { pid = PrinterChannel.pid; });
  script.Esc().Type("j").Then([&] {
    ExpectMainMenu();
    EXPECT_TRUE(ProcessGone(pid)) << pid;
  });
  RunScript(script);
}

TEST_F(PrinterWaitTest, NamedPipeWhoseReaderStoppedCanBeGivenUp) {
  fs::path fifo = dir_ / "printer.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  int filler = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GE(filler, 0);
  // The reader has stopped: the pipe is full.
  char block[4096] = {};
  while (write(filler, block, sizeof block) > 0) {
  }
  SetPrinterTarget(fifo.string());
  std::atomic<bool> done = false;
  KeyScript script;
  script.Then(NoteHostCalls()).Type("P").AfterPolls(20).Esc().Then(ExpectStopQuestion);
  script.Type("j").Then([&] {
    done = true;
    ExpectMainMenu();
    EXPECT_EQ(HostCall159Count, hostCalls_);
  });
  // Should the program sit in the wait for good, the pipe is emptied after five seconds.
  std::thread watchdog([&] {
    for (int i = 0; i < 500 && !done; ++i) usleep(10000);
    for (ssize_t n = 1; !done && n > 0;) n = read(reader, block, sizeof block);
  });
  RunScript(script);
  done = true;
  watchdog.join();
  close(filler);
  close(reader);
}

}  // namespace
}  // namespace kviro::test
