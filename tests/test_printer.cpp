// Printer faults during the listing: a printer that is never ready, one that fails in the middle
// and comes back, and print commands that fail.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "core/texts.h"
#include "harness.h"
#include "in_english.h"
#include "platform/printer.h"
#include "workbench/host/host_services.h"
#include "workbench/printing/listing.h"
#include "workbench/screen/screen_services.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

// The listing of a machine whose cell i holds 3 * i - 150, with an empty file name.
std::string ExpectedListing() {
  std::string out = "\r\n      KVIRO  DECIMAL " + std::string(23, ' ') +
                    "\r\n      =======================================\r\n\r\n\r\n\r\n";
  for (int i = 0; i < 50; ++i) {
    int a = 3 * i - 150, b = 3 * (i + 50) - 150;
    char line[64];
    std::snprintf(line, sizeof line, "         %2d:  %c%04d             %2d:  %c%04d\r\n", i,
                  a < 0 ? '-' : ' ', a < 0 ? -a : a, i + 50, b < 0 ? '-' : ' ', b < 0 ? -b : b);
    out += line;
  }
  return out + "\r\n\r\n\r\n";
}

std::string Colours(ColourPair pair) {
  return std::to_string(pair.fg) + "/" + std::to_string(pair.bg);
}

// Whether the printer question is on the screen, in alarm colours.
void ExpectPrinterQuestion() {
  EXPECT_TRUE(RowReads(15, 10, "Printer ikke klar"));
  EXPECT_TRUE(RowReads(12, 11, "G)entag  eller  A)fbryd"));
  EXPECT_EQ(CellColour(15, 10), Colours(CurrentPalette.AlertBox)) << DumpScreen();
}

// Whether the main menu is back, with the question repaired away.
void ExpectMainMenu() {
  EXPECT_NE(ScreenRow(1).find("HOVEDMENU"), std::string::npos) << DumpScreen();
  EXPECT_EQ(ScreenRow(10).find("Printer"), std::string::npos) << DumpScreen();
}

class PrinterFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kviro-printer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    oldXfsz_ = signal(SIGXFSZ, SIG_IGN);
  }
  void TearDown() override {
    LiftFileLimit();
    signal(SIGXFSZ, oldXfsz_);
    SetPrinterTarget("");
    fs::remove_all(dir_);
  }
  // A check at the main menu that fills the memory and notes the host calls so far.
  std::function<void()> Prepare() {
    return [this] {
      for (int i = 0; i < kMemoryCells; ++i) Machine.memory[i] = static_cast<int16_t>(3 * i - 150);
      hostCalls_ = HostCall159Count;
    };
  }
  // Lets files of this process grow to at most size bytes.
  void LimitFiles(rlim_t size) {
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    if (!limited_) savedLimit_ = limit.rlim_cur;
    limited_ = true;
    limit.rlim_cur = size;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  void LiftFileLimit() {
    if (!limited_) return;
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = savedLimit_;
    setrlimit(RLIMIT_FSIZE, &limit);
    limited_ = false;
  }
  fs::path dir_;
  int hostCalls_ = 0;
  sighandler_t oldXfsz_ = SIG_DFL;
  bool limited_ = false;
  rlim_t savedLimit_ = RLIM_INFINITY;
};

TEST_F(PrinterFaultTest, NeverReadyAsksBeforePrintingAndAGivesUp) {
  SetPrinterTarget("/dev/full");
  uint64_t bells = 0;
  KeyScript script;
  script.Then(Prepare()).Type("P").Then([&] {
    ExpectPrinterQuestion();
    EXPECT_EQ(ScreenRow(3).find("Maskinkode"), std::string::npos) << DumpScreen();
    bells = Console.bellCount;
  });
  // Any key but A tries again: a letter, Enter, G, an arrow key.
  script.Type("x").Then([&] {
    ExpectPrinterQuestion();
    EXPECT_EQ(Console.bellCount, bells + 1);
  });
  script.Enter().Type("g").Ext(kScanUp).Then([&] {
    ExpectPrinterQuestion();
    EXPECT_EQ(Console.bellCount, bells + 4);
  });
  script.Type("a").Then([&] {
    ExpectMainMenu();
    EXPECT_EQ(HostCall159Count, hostCalls_);
  });
  RunScript(script);
}

TEST_F(PrinterFaultTest, PrinterQuestionInEnglishRetriesWithRAndGivesUpWithA) {
  const InEnglish english;
  SetPrinterTarget("/dev/full");
  uint64_t bells = 0;
  KeyScript script;
  script.Then(Prepare()).Type("P").Then([&] {
    EXPECT_TRUE(RowHolds(10, "║       Printer not ready      ║"));
    EXPECT_TRUE(RowHolds(11, "║      R)etry  or  A)bort      ║"));
    EXPECT_EQ(CellColour(15, 10), Colours(CurrentPalette.AlertBox));
    bells = Console.bellCount;
  });
  script.Type("r").Then([&] {
    EXPECT_TRUE(RowHolds(11, "R)etry  or  A)bort"));
    EXPECT_EQ(Console.bellCount, bells + 1);
  });
  script.Type("a").Then([&] {
    EXPECT_EQ(ScreenRow(10).find("Printer"), std::string::npos) << DumpScreen();
    EXPECT_EQ(HostCall159Count, hostCalls_);
  });
  RunScript(script);
}

// A gives the job up in every language, so the printer question must name it: a translation
// that offered another letter for it would leave that letter retrying.
TEST(PrinterQuestion, NamesAForGivingUpInEveryLanguage) {
  const DanishAfterwards danish;
  for (const LanguageInfo& language : Languages()) {
    ASSERT_TRUE(SetLanguage(language.code));
    const std::string answers = Tr("G)entag  eller  A)fbryd");
    EXPECT_NE(answers.find("A)"), std::string::npos) << language.code << ": " << answers;
  }
}

TEST_F(PrinterFaultTest, CapitalAGivesUpToo) {
  SetPrinterTarget("/dev/full");
  KeyScript script;
  script.Then(Prepare()).Type("P").Then(ExpectPrinterQuestion).Type("A").Then([&] {
    ExpectMainMenu();
    EXPECT_EQ(HostCall159Count, hostCalls_);
  });
  RunScript(script);
}

TEST_F(PrinterFaultTest, PathThatCannotBeOpenedAtStartUpIsTriedAgain) {
  // A printer path whose directory is missing at start-up: not ready until it turns up, then
  // G prints to it.
  fs::path printer = dir_ / "spool" / "out.prn";
  SetPrinterTarget(printer.string());
  KeyScript script;
  script.Then(Prepare()).Type("P").Then(ExpectPrinterQuestion).Type("g");
  script.Then(ExpectPrinterQuestion).Then([&] { fs::create_directory(dir_ / "spool"); });
  script.Type("g").AfterPolls(1000).Then([&] {
    ExpectMainMenu();
    EXPECT_EQ(FileContents(printer), ExpectedListing());
    EXPECT_EQ(HostCall159Count, hostCalls_ + 1);
  });
  RunScript(script);
}

TEST_F(PrinterFaultTest, PathThatTurnsUpBeforeTheFirstListingIsUsed) {
  fs::path printer = dir_ / "spool" / "out.prn";
  SetPrinterTarget(printer.string());
  KeyScript script;
  script.Then(Prepare()).Then([&] { fs::create_directory(dir_ / "spool"); });
  script.Type("P").AfterPolls(1000).Then([&] {
    ExpectMainMenu();
    EXPECT_EQ(FileContents(printer), ExpectedListing());
  });
  RunScript(script);
}

TEST_F(PrinterFaultTest, FailingInTheMiddleLosesAndDoublesNothing) {
  const std::string expected = ExpectedListing();
  // Limits that cut the printer test, the header, a number, a value and the closing line ends.
  const std::vector<rlim_t> limits = {1, 30, 100, 999, 1500, expected.size() - 3};
  for (rlim_t limit : limits) {
    SCOPED_TRACE("file limit " + std::to_string(limit));
    fs::path printer = dir_ / ("limit" + std::to_string(limit) + ".prn");
    SetPrinterTarget(printer.string());
    KeyScript script;
    script.Then(Prepare()).Then([&, limit] { LimitFiles(limit); }).Type("P");
    script.AfterPolls(1000).Then([&, limit] {
      ExpectPrinterQuestion();
      EXPECT_EQ(FileContents(printer), expected.substr(0, limit));
    });
    // A second failure while the limit still holds: the question again, nothing written.
    script.Type("g").Then([&, limit] {
      ExpectPrinterQuestion();
      EXPECT_EQ(FileContents(printer).size(), limit);
      LiftFileLimit();
    });
    script.Type("g").AfterPolls(1000).Then([&] {
      ExpectMainMenu();
      EXPECT_EQ(FileContents(printer), expected);
      EXPECT_EQ(HostCall159Count, hostCalls_ + 1);
    });
    RunScript(script);
    LiftFileLimit();
  }
}

TEST_F(PrinterFaultTest, FileSizeLimitIsAFailedWriteNotTheEnd) {
  // Writing past the file size limit raises SIGXFSZ, which by default ends the program.
  fs::path printer = dir_ / "limited.prn";
  SetPrinterTarget(printer.string());
  EXPECT_EXIT(
      {
        signal(SIGXFSZ, SIG_DFL);
        bool asked = false;
        KeyScript script;
        script.Then(Prepare()).Then([&] { LimitFiles(100); }).Type("P");
        script.AfterPolls(1000).Then([&] { asked = RowReads(15, 10, "Printer ikke klar"); });
        RunScript(script);
        std::exit(asked && FileContents(printer).size() == 100 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(PrinterFaultTest, GivingUpInTheMiddleKeepsWhatWasPrinted) {
  const std::string expected = ExpectedListing();
  fs::path printer = dir_ / "partial.prn";
  SetPrinterTarget(printer.string());
  KeyScript script;
  script.Then(Prepare()).Then([&] { LimitFiles(1234); }).Type("P");
  script.AfterPolls(1000).Then(ExpectPrinterQuestion).Type("a").Then([&] {
    LiftFileLimit();
    ExpectMainMenu();
    EXPECT_EQ(FileContents(printer), expected.substr(0, 1234));
    EXPECT_EQ(HostCall159Count, hostCalls_);
  });
  RunScript(script);
}

struct CommandCase {
  const char* what;
  std::string command;
};

TEST_F(PrinterFaultTest, FailingCommandIsNotReady) {
  const std::vector<CommandCase> cases = {
      {"exits with a failure", "|false"},
      {"reads nothing and fails", "|cat\t/kviro-no-such-file"},
      {"cannot be started", "|kviro-no-such-print-command --now"},
      {"no command at all", "|  "},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetPrinterTarget(c.command);
    KeyScript script;
    script.Then(Prepare()).Type("P").AfterPolls(1000).Then(ExpectPrinterQuestion);
    // G takes the job again from its start, and it fails again.
    script.Type("g").AfterPolls(1000).Then(ExpectPrinterQuestion);
    script.Type("a").Then([&] {
      ExpectMainMenu();
      EXPECT_EQ(HostCall159Count, hostCalls_);
    });
    RunScript(script);
  }
}

TEST_F(PrinterFaultTest, CommandGetsTheListingAsOneJob) {
  fs::path out = dir_ / "job.prn";
  SetPrinterTarget("|tee " + out.string());
  KeyScript script;
  script.Then(Prepare()).Type("P").AfterPolls(1000).Then([&] {
    ExpectMainMenu();
    EXPECT_EQ(FileContents(out), ExpectedListing());
    EXPECT_EQ(HostCall159Count, hostCalls_ + 1);
  });
  RunScript(script);
}

TEST_F(PrinterFaultTest, RepeatedJobStartsFromTheBeginning) {
  // A print command that takes the first job but reports a failure, and prints the second.
  fs::path command = dir_ / "print.sh";
  fs::path out = dir_ / "job.prn";
  {
    std::ofstream s(command);
    s << "#!/bin/sh\n"
         "if [ -e \"$1.tried\" ]; then cat > \"$1\"; else touch \"$1.tried\"; cat > /dev/null; "
         "exit 1; fi\n";
  }
  fs::permissions(command, fs::perms::owner_all);
  SetPrinterTarget("|" + command.string() + " " + out.string());
  KeyScript script;
  script.Then(Prepare()).Type("P").AfterPolls(1000).Then([&] {
    ExpectPrinterQuestion();
    EXPECT_FALSE(fs::exists(out));
  });
  script.Type("g").AfterPolls(1000).Then([&] {
    ExpectMainMenu();
    EXPECT_EQ(FileContents(out), ExpectedListing());
    EXPECT_EQ(HostCall159Count, hostCalls_ + 1);
  });
  RunScript(script);
}

TEST_F(PrinterFaultTest, EscStopEndsTheCommandJobWithWhatWasPrinted) {
  fs::path out = dir_ / "job.prn";
  SetPrinterTarget("|tee " + out.string());
  KeyScript script;
  script.Then(Prepare()).Type("P").AfterPolls(4).Esc().Type("j").AfterPolls(1000).Then([&] {
    ExpectMainMenu();
    std::string full = ExpectedListing();
    std::string shortened = full.substr(0, full.find("\r\n          5:")) + "\r\n\r\n\r\n\r\n";
    EXPECT_EQ(FileContents(out), shortened);
    EXPECT_EQ(HostCall159Count, hostCalls_ + 1);
  });
  RunScript(script);
}

// Reads what is waiting in a pipe.
std::string Drain(int fd) {
  std::string received;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  return received;
}

TEST_F(PrinterFaultTest, NamedPipeWithoutReaderAtStartUpIsTriedAgain) {
  fs::path fifo = dir_ / "printer.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  SetPrinterTarget(fifo.string());
  int reader = -1;
  KeyScript script;
  script.Then(Prepare()).Type("P").Then(ExpectPrinterQuestion).Then([&] {
    reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  });
  script.Type("g").AfterPolls(1000).Then([&] {
    ExpectMainMenu();
    EXPECT_EQ(Drain(reader), ExpectedListing());
  });
  RunScript(script);
  if (reader >= 0) close(reader);
}

TEST_F(PrinterFaultTest, NamedPipeKeptOpenWhileItsReaderComesAndGoes) {
  fs::path fifo = dir_ / "printer.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  SetPrinterTarget(fifo.string());
  std::string received;
  KeyScript script;
  script.Then(Prepare()).Type("P").AfterPolls(5).Then([&] {
    // The reader goes away after five listing lines...
    received = Drain(reader);
    close(reader);
    reader = -1;
  });
  script.AfterPolls(1000).Then([&] {
    ExpectPrinterQuestion();
    // ...and a new one comes before G.
    reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
  });
  script.Type("g").AfterPolls(1000).Then([&] {
    ExpectMainMenu();
    received += Drain(reader);
    EXPECT_EQ(received, ExpectedListing());
    EXPECT_EQ(HostCall159Count, hostCalls_ + 1);
  });
  RunScript(script);
  if (reader >= 0) close(reader);
}

// Start-up without a chosen printer, with a PATH of its own and a start directory of its own.
class DefaultPrinterTest : public PrinterFaultTest {
 protected:
  void SetUp() override {
    PrinterFaultTest::SetUp();
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
    savedDir_ = fs::current_path();
    fs::create_directory(dir_ / "bin");
    fs::create_directory(dir_ / "start");
    fs::create_directory(dir_ / "elsewhere");
    fs::current_path(dir_ / "start");
    SetPrinterTarget("");
  }
  void TearDown() override {
    fs::current_path(savedDir_);
    setenv("PATH", savedPath_.c_str(), 1);
    PrinterFaultTest::TearDown();
  }
  std::string savedPath_;
  fs::path savedDir_;
};

TEST_F(DefaultPrinterTest, SpoolerOnPathGetsTheJob) {
  // A stand-in for lp that keeps what it is given.
  fs::path lp = dir_ / "bin" / "lp";
  {
    std::ofstream s(lp);
    s << "#!/bin/sh\ncat > \"" << (dir_ / "spooled").string() << "\"\n";
  }
  fs::permissions(lp, fs::perms::owner_all);
  setenv("PATH", ((dir_ / "bin").string() + ":" + savedPath_).c_str(), 1);
  EXPECT_NE(DefaultPrinterDescription().find("lp"), std::string::npos);
  KeyScript script;
  script.Then(Prepare()).Type("P").AfterPolls(1000).Then([&] {
    ExpectMainMenu();
    EXPECT_EQ(FileContents(dir_ / "spooled"), ExpectedListing());
    EXPECT_FALSE(fs::exists(dir_ / "start" / "KVIRO.PRN"));
  });
  RunScript(script);
}

TEST_F(DefaultPrinterTest, WithoutSpoolerTheFileInTheStartDirectory) {
  setenv("PATH", (dir_ / "bin").c_str(), 1);
  EXPECT_NE(DefaultPrinterDescription().find("KVIRO.PRN"), std::string::npos);
  KeyScript script;
  script.Then(Prepare()).Then([&] { fs::current_path(dir_ / "elsewhere"); });
  script.Type("P").AfterPolls(1000).Then([&] {
    ExpectMainMenu();
    EXPECT_EQ(FileContents(dir_ / "start" / "KVIRO.PRN"), ExpectedListing());
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere" / "KVIRO.PRN"));
  });
  RunScript(script);
}

// Started in a directory that is gone, the default file has no directory to be made in: the
// printer is not ready (as Save fails there), and no KVIRO.PRN lands somewhere else.
TEST_F(DefaultPrinterTest, StartedInADirectoryThatIsGoneThePrinterIsNotReady) {
  setenv("PATH", (dir_ / "bin").c_str(), 1);
  fs::create_directory(dir_ / "gone");
  fs::current_path(dir_ / "gone");
  fs::remove(dir_ / "gone");
  EXPECT_EQ(PrinterDefaultTarget(), "KVIRO.PRN");
  KeyScript script;
  script.Then(Prepare()).Type("P").AfterPolls(1000).Then([] { ExpectPrinterQuestion(); });
  script.Type("A");
  RunScript(script);
}

}  // namespace
}  // namespace kviro::test
