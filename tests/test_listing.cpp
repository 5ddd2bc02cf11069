// The printed listing, run with "P" from the main menu into a file printer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/listing_lines.h"
#include "core/machine_state.h"
#include "harness.h"
#include "in_english.h"
#include "platform/printer.h"
#include "workbench/files/current_file.h"
#include "workbench/host/host_services.h"
#include "workbench/printing/listing.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/app.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

// One listing line as it should come out: cells i and i + 50.
std::string ExpectedLine(int i, const int16_t* memory) {
  auto value = [](int v) {
    char field[16];
    std::snprintf(field, sizeof field, "  %c%04d", v < 0 ? '-' : ' ', v < 0 ? -v : v);
    return std::string(field);
  };
  char line[64];
  std::snprintf(line, sizeof line, "         %2d:%s             %2d:%s\r\n", i,
                value(memory[i]).c_str(), i + 50, value(memory[i + 50]).c_str());
  return line;
}

// The listing of a memory under a header line; lines 0..cells-1 of the 50.
std::string ExpectedListing(const std::string& header, const int16_t* memory, int cells = 50) {
  std::string out =
      "\r\n" + header + "\r\n      =======================================\r\n\r\n\r\n\r\n";
  for (int i = 0; i < cells; ++i) out += ExpectedLine(i, memory);
  return out + "\r\n\r\n\r\n";
}

const std::string kEmptyNameHeader = "      KVIRO  DECIMAL " + std::string(23, ' ');

// A memory with the edge values in it.
void FillMemory(int16_t* memory) {
  for (int i = 0; i < kMemoryCells; ++i) memory[i] = static_cast<int16_t>(i * 101 - 5000);
  memory[0] = 0;
  memory[5] = 12;
  memory[49] = -7;
  memory[50] = 9999;
  memory[51] = 1;
  memory[99] = -9999;
}

class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kviro-listing-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    printer_ = dir_ / "printer.prn";
    SetPrinterTarget(printer_.string());
    FillMemory(memory_);
  }
  void TearDown() override {
    SetPrinterTarget("");
    fs::remove_all(dir_);
  }
  // A check at the main menu that loads the memory and the file name.
  std::function<void()> Prepare(const std::string& fileName) {
    return [this, fileName] {
      for (int i = 0; i < kMemoryCells; ++i) Machine.memory[i] = memory_[i];
      CurrentFileName = fileName;
      hostCalls_ = HostCall159Count;
    };
  }
  fs::path dir_, printer_;
  int16_t memory_[kMemoryCells];
  int hostCalls_ = 0;
};

struct HeaderCase {
  const char* what;
  std::string fileName;
  std::string header;
};

TEST_F(ListingTest, WholeListingByteForByte) {
  const std::vector<HeaderCase> cases = {
      {"empty name: 23 blanks", "", kEmptyNameHeader},
      {"short name ends in column 44", "PROG.KVR",
       "      KVIRO  DECIMAL " + std::string(15, ' ') + "PROG.KVR"},
      {"23 characters: no blanks", "ABCDEFGHIJKLMNOPQRS.KVR",
       "      KVIRO  DECIMAL ABCDEFGHIJKLMNOPQRS.KVR"},
      {"longer than 23: no blanks", "C:\\KURSUS\\OPGAVER\\UGE1\\PROG.KVR",
       "      KVIRO  DECIMAL C:\\KURSUS\\OPGAVER\\UGE1\\PROG.KVR"},
      {"cut to 80 characters", std::string(70, 'N'),
       "      KVIRO  DECIMAL " + std::string(59, 'N')},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(printer_);
    SetPrinterTarget(printer_.string());
    bool sawPrinting = false;
    KeyScript script;
    script.Then(Prepare(c.fileName)).Type("P").Then([&] {
      // At the first poll, after the first listing line.
      sawPrinting = true;
      EXPECT_TRUE(RowReads(1, 3, "Maskinkode udskrives på printer"));
      EXPECT_NE(ScreenRow(1).find("PRINT"), std::string::npos) << DumpScreen();
    });
    script.AfterPolls(1000).Then([&] {
      EXPECT_EQ(FileContents(printer_), ExpectedListing(c.header, memory_));
      EXPECT_EQ(HostCall159Count, hostCalls_ + 1);
      EXPECT_NE(ScreenRow(1).find("HOVEDMENU"), std::string::npos) << DumpScreen();
      EXPECT_EQ(ScreenRow(3).find("Maskinkode"), std::string::npos) << DumpScreen();
    });
    RunScript(script);
    EXPECT_TRUE(sawPrinting);
  }
}

TEST_F(ListingTest, PrintWritesTheLinesOfTheListingFunction) {
  // Print and the subcommands' idea of the listing are one: ListingLines, each line ended.
  KeyScript script;
  script.Then(Prepare("PROG")).Type("P");
  script.AfterPolls(1000).Then([&] {
    std::string expected;
    for (const std::string& line : ListingLines(Machine, "PROG")) expected += line + "\r\n";
    EXPECT_EQ(FileContents(printer_), expected);
  });
  RunScript(script);
}

TEST_F(ListingTest, EdgeValuesInTheirColumns) {
  KeyScript script;
  script.Then(Prepare("")).Type("P").AfterPolls(1000).Then([] {});
  RunScript(script);
  std::string listing = FileContents(printer_);
  std::vector<std::string> lines;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 59u);
  EXPECT_EQ(lines[6], "          0:   0000             50:   9999\r");
  EXPECT_EQ(lines[11].substr(0, 19), "          5:   0012");
  EXPECT_EQ(lines[55], "         49:  -0007             99:  -9999\r");
}

struct StopCase {
  const char* what;
  int linesBeforeEsc;   // listing lines printed when ESC is read
  std::string answers;  // keys for the stop question
  int linesPrinted;     // listing lines in the result
};

TEST_F(ListingTest, EscStopsAfterAQuestion) {
  const std::vector<StopCase> cases = {
      {"no: the listing goes on", 3, "n", 50}, {"N: the listing goes on", 49, "N", 50},
      {"yes after the first line", 0, "j", 1}, {"Y in the middle", 20, "Y", 21},
      {"wrong keys first", 10, "x\x0dy", 11},  {"at the last line", 49, "j", 50},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(printer_);
    SetPrinterTarget(printer_.string());
    uint64_t bells = 0;
    KeyScript script;
    script.Then(Prepare("")).Type("P").AfterPolls(c.linesBeforeEsc).Esc().Then([&] {
      EXPECT_TRUE(RowReads(13, 10, "Ønskes printeroutput"));
      EXPECT_TRUE(RowReads(16, 11, "stoppet (j/n)?"));
      EXPECT_EQ(CellColour(13, 10), std::to_string(CurrentPalette.DialogBox.fg) + "/" +
                                        std::to_string(CurrentPalette.DialogBox.bg));
      // Nothing more is printed while the question is open.
      EXPECT_EQ(FileContents(printer_).size(),
                ExpectedListing(kEmptyNameHeader, memory_, c.linesBeforeEsc + 1).size() - 6);
      bells = Console.bellCount;
    });
    script.Type(c.answers).AfterPolls(1000).Then([&] {
      EXPECT_EQ(FileContents(printer_), ExpectedListing(kEmptyNameHeader, memory_, c.linesPrinted));
      EXPECT_EQ(HostCall159Count, hostCalls_ + 1);
      EXPECT_EQ(Console.bellCount, bells + c.answers.size() - 1);
      // The question box is repaired away.
      EXPECT_EQ(ScreenRow(10).find("printeroutput"), std::string::npos) << DumpScreen();
    });
    RunScript(script);
  }
}

TEST_F(ListingTest, EnglishScreenTextsAndTheSameListing) {
  const InEnglish english;
  KeyScript script;
  script.Then(Prepare("PROG.KVR")).Type("P").Then([] {
    EXPECT_TRUE(RowReads(1, 3, "Printing the machine code "));
  });
  script.AfterPolls(3).Esc().Then([] {
    EXPECT_TRUE(RowHolds(10, "║       Stop the printer       ║"));
    EXPECT_TRUE(RowHolds(11, "║         output (y/n)?        ║"));
  });
  script.Type("y").AfterPolls(1000).Then([&] {
    const std::string header = "      KVIRO  DECIMAL " + std::string(15, ' ') + "PROG.KVR";
    EXPECT_EQ(FileContents(printer_), ExpectedListing(header, memory_, 4));
  });
  RunScript(script);
}

TEST_F(ListingTest, OtherKeysWhilePrintingAreSwallowed) {
  KeyScript script;
  script.Then(Prepare("")).Type("P");
  // One key after each of the first lines: letters, Enter, a scroll key, F1.
  script.Type("e").Enter().Ext(kScanDown).Ext(kScanPgDn).Ext(kScanF1).Type("q");
  script.AfterPolls(1000).Then([&] {
    EXPECT_EQ(FileContents(printer_), ExpectedListing(kEmptyNameHeader, memory_));
    EXPECT_EQ(FirstVisibleCell, 0);
    EXPECT_EQ(CurrentMenu, MenuId::Main);
    EXPECT_EQ(Menus[0].selected, kMainPrint);
    EXPECT_NE(ScreenRow(1).find("HOVEDMENU"), std::string::npos) << DumpScreen();
  });
  RunScript(script);
}

// A keyboard whose terminal notes what the screen showed each time it was given a chance to
// bring itself up to date, and runs a hook then.
class WatchedTerminal : public ScriptedTerminal {
 public:
  using ScriptedTerminal::ScriptedTerminal;
  void Tick() override {
    bool printing = ScreenRow(1).find("PRINT") != std::string::npos &&
                    ScreenRow(3).starts_with("Maskinkode udskrives på printer");
    if (printing) ++ticksWhilePrinting;
    if (onTick) onTick(printing);
  }
  int ticksWhilePrinting = 0;
  std::function<void(bool printing)> onTick;
};

// Runs the program from the title page on a watched terminal.
void RunWatched(WatchedTerminal& terminal) {
  TerminalDevice* previous = Terminal;
  Terminal = &terminal;
  try {
    RunKviro();
  } catch (const ScriptEnded&) {
  }
  Terminal = previous;
}

TEST_F(ListingTest, ScreenKeptUpToDateWhileThePrintCommandFinishes) {
  // A print command that takes its input only once the screen has shown the listing at work
  // (and gives up waiting after five seconds).
  fs::path command = dir_ / "print.sh", shown = dir_ / "shown", out = dir_ / "job.prn";
  {
    std::ofstream s(command);
    s << "#!/bin/sh\ni=0\nwhile [ ! -e " << shown.string()
      << " ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\ncat > " << out.string() << "\n";
  }
  fs::permissions(command, fs::perms::owner_all);
  SetPrinterTarget("|" + command.string());
  KeyScript script;
  script.Space().Then(Prepare("")).Type("P").AfterPolls(1000).Then([&] {
    EXPECT_EQ(FileContents(out), ExpectedListing(kEmptyNameHeader, memory_));
  });
  WatchedTerminal terminal(script);
  terminal.onTick = [&](bool printing) {
    if (printing) std::ofstream{shown};
  };
  RunWatched(terminal);
  EXPECT_GT(terminal.ticksWhilePrinting, 0) << DumpScreen();
}

TEST_F(ListingTest, ScreenKeptUpToDateWhileThePrinterTakesNoMore) {
  fs::path fifo = dir_ / "printer.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  int filler = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GE(filler, 0);
  SetPrinterTarget(fifo.string());
  // Reads the pipe empty; what the printer gets after the pipe was filled is kept.
  std::atomic<bool> full = false;
  std::string received;
  auto drain = [&](bool keep) {
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
      if (keep) received.append(buffer, n);
  };
  KeyScript script;
  script.Space().Then(Prepare("")).Type("P").AfterPolls(3).Then([&] {
    // After three lines the printer stops taking anything.
    drain(true);
    char block[4096] = {};
    while (write(filler, block, sizeof block) > 0) {
    }
    full = true;
  });
  script.AfterPolls(1000).Then([&] {
    drain(true);
    EXPECT_EQ(received, ExpectedListing(kEmptyNameHeader, memory_));
  });
  WatchedTerminal terminal(script);
  int ticksWhileFull = 0;
  terminal.onTick = [&](bool printing) {
    if (!full.exchange(false)) return;
    if (printing) ++ticksWhileFull;
    drain(false);
  };
  // Should the program sit in the write instead, the pipe is emptied after five seconds.
  std::atomic<bool> done = false;
  std::thread watchdog([&] {
    for (int i = 0; i < 500 && !done; ++i) usleep(10000);
    if (!done && full.exchange(false)) drain(false);
  });
  RunWatched(terminal);
  done = true;
  watchdog.join();
  EXPECT_EQ(ticksWhileFull, 1) << DumpScreen();
  close(filler);
  close(reader);
}

// What the hook of a written listing was told, in order.
std::vector<std::pair<std::string, bool>> ListingsWritten;

TEST_F(ListingTest, TheHookIsToldOfEachListingAndWhetherItWasFinished) {
  ListingWrittenHook = [](const std::string& path, bool finished) {
    ListingsWritten.emplace_back(path, finished);
  };
  ListingsWritten.clear();
  KeyScript script;
  script.Then(Prepare("")).Type("P").Then([&] { EXPECT_TRUE(ListingsWritten.empty()); });
  script.AfterPolls(1000).Then([&] {
    const std::vector<std::pair<std::string, bool>> finished = {{printer_.string(), true}};
    EXPECT_EQ(ListingsWritten, finished);
    // A printer that takes nothing, given up at its question.
    SetPrinterTarget("/dev/full");
    PrinterOpen();
  });
  script.Type("P").Type("a").Then([&] {
    const std::vector<std::pair<std::string, bool>> both = {{printer_.string(), true},
                                                            {"/dev/full", false}};
    EXPECT_EQ(ListingsWritten, both);
  });
  RunScript(script);
  ListingWrittenHook = nullptr;
}

}  // namespace
}  // namespace kviro::test
