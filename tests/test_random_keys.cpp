// Long random key streams through the whole program: it never crashes or hangs, the machine
// state and the memory panel position stay in range, and the frame is intact at every menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "core/machine_state.h"
#include "harness.h"
#include "workbench/printing/listing.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

// Keys that mean something somewhere, and now and then any byte at all. No "j"/"y": a yes to
// the quit question would end the stream early.
uint8_t RandomPlainKey(std::mt19937& rng) {
  static const std::string meaningful = "EeRrSsNnFfPpAaLlDdCc0123456789+-";
  static const uint8_t special[] = {kKeyEnter, kKeyEsc, kKeySpace, kKeyBackspace, kKeyTab, '*', '?',
                                    'H',       'K',     'M',       'Q',           'I',     'x'};
  const int pick = std::uniform_int_distribution<int>(0, 99)(rng);
  if (pick < 45) return meaningful[rng() % meaningful.size()];
  if (pick < 85) return special[rng() % sizeof special];
  uint8_t any = static_cast<uint8_t>(rng() % 256);
  while (any == 0 || any == 'j' || any == 'J' || any == 'y' || any == 'Y') {
    any = static_cast<uint8_t>(rng() % 256);
  }
  return any;
}

uint8_t RandomScan(std::mt19937& rng) {
  static const uint8_t scans[] = {kScanUp,   kScanDown,   kScanLeft,     kScanRight,
                                  kScanPgUp, kScanPgDn,   kScanCtrlPgUp, kScanCtrlPgDn,
                                  kScanF1,   kScanF2,     kScanF5,       kScanHome,
                                  kScanEnd,  kScanDelete, kScanInsert,   kScanUnknown};
  if (rng() % 10 == 0) return static_cast<uint8_t>(rng() % 256);
  return scans[rng() % sizeof scans];
}

bool FrameIntact() {
  for (int x = 1; x <= 80; ++x) {
    const char want = x == 24 ? kDoubleTeeDown : kDoubleHorizontal;
    if (ConsoleCellAt(x, 5).ch != static_cast<uint8_t>(want)) return false;
    const char wantLow = x == 24 ? kDoubleTeeUp : kDoubleHorizontal;
    if (ConsoleCellAt(x, 22).ch != static_cast<uint8_t>(wantLow)) return false;
  }
  for (int y = 6; y <= 21; ++y) {
    if (ConsoleCellAt(24, y).ch != static_cast<uint8_t>(kDoubleVertical)) return false;
  }
  return true;
}

class RandomKeys : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kviro-random-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(dir_);
    fs::create_directory(dir_ / "sub");
    SetPrinterTarget((dir_ / "printer.txt").string());
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
    SetPrinterTarget("");
  }
  fs::path dir_, previous_;
};

TEST_P(RandomKeys, ProgramStaysSound) {
  std::mt19937 rng(static_cast<unsigned>(GetParam()));
  KeyScript script;
  int checks = 0;
  const fs::path home = dir_;
  auto check = [&checks, home] {
    ++checks;
    ASSERT_LE(std::abs(Machine.A), 9999);
    ASSERT_GE(Machine.P, 0);
    ASSERT_LE(Machine.P, 99);
    for (int16_t cell : Machine.memory) ASSERT_LE(std::abs(cell), 9999);
    ASSERT_GE(FirstVisibleCell, 0);
    ASSERT_LE(FirstVisibleCell, 68);
    // The menus wait with nothing over the frame; the memory question keeps the NULSTIL title
    // while its message box covers the separator.
    const bool messageBoxOpen = ConsoleCellAt(7, 9).ch == 0xC9;
    if ((CurrentTitle == "HOVEDMENU" || CurrentTitle == "FILE" || CurrentTitle == "NULSTIL") &&
        !messageBoxOpen) {
      ASSERT_TRUE(FrameIntact()) << DumpScreen();
    }
    // Keep the file commands inside the test's directory.
    if (fs::current_path() != home && fs::current_path() != home / "sub") {
      fs::current_path(home);
      CurrentDirectory = home.string();
    }
  };
  for (int i = 0; i < 20000; ++i) {
    if (rng() % 4 == 0) {
      script.Ext(RandomScan(rng));
    } else {
      script.Key(RandomPlainKey(rng));
    }
    script.Then(check);
  }
  const RunOutcome outcome = RunScript(script);
  EXPECT_GT(checks, 1000);
  EXPECT_FALSE(outcome.ended && outcome.exitCode != 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomKeys, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8));

}  // namespace
}  // namespace kviro::test
