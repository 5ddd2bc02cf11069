// The file picker of Load and the listing of Dir through the whole program, in a temporary
// directory tree: the grid, selection moves, pages and their indicators, the list limit.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "harness.h"
#include "platform/cp865.h"
#include "workbench/files/file_list.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

// Keys of a table row: plain bytes, or an extended key as kExt + scan code.
constexpr int kExt = 256;
constexpr int kUp = kExt + kScanUp, kDown = kExt + kScanDown, kLeft = kExt + kScanLeft,
              kRight = kExt + kScanRight, kPgUp = kExt + kScanPgUp, kPgDn = kExt + kScanPgDn;

// Appends the keys of a table row to a script.
void AddKeys(KeyScript& script, const std::vector<int>& keys) {
  for (int key : keys) {
    if (key >= kExt) {
      script.Ext(static_cast<uint8_t>(key - kExt));
    } else {
      script.Key(static_cast<uint8_t>(key));
    }
  }
}

// A fresh temporary directory made current for the test, removed afterwards.
class FileList : public ScratchDirectoryTest {};

// The screen column of grid place k (0..32) of a page.
int PlaceColumn(int k) {
  return (k % 3) * 13 + 4;
}
// The screen row of grid place k.
int PlaceRow(int k) {
  return k / 3 + 3 + 6;
}

// The 12 characters of grid place k, blanks trimmed on the left.
std::string PlaceText(int k) {
  std::string text = ScreenText(PlaceColumn(k), PlaceColumn(k) + 11, PlaceRow(k));
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// The text of the one highlighted grid place, or a note when none or several are.
std::string Selected() {
  std::vector<std::string> found;
  for (int k = 0; k < 33; ++k) {
    if (CellColour(PlaceColumn(k) + 11, PlaceRow(k)) == ColourText(CurrentPalette.InputField)) {
      found.push_back(PlaceText(k));
    }
  }
  if (found.size() == 1) return found[0];
  return found.empty() ? "<none highlighted>" : "<several highlighted>";
}

// The page indicator over the list box's bottom line.
std::string Indicator() {
  return ScreenText(31, 41, 21);
}

const char* const kNoIndicator = "───────────";
const char* const kFirstPage = "─────── A4 ";
const char* const kMiddlePage = "──── A3/A4 ";
const char* const kLastPage = "─────── A3 ";

// Makes a fresh directory below the test directory with `files` numbered program files and
// makes it current, so that the picker adds "../" as the last entry.
void EnterDirectoryWithFiles(const fs::path& dir, int files) {
  fs::create_directory(dir);
  for (int i = 0; i < files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, files > 100 ? "A%03d.KVR" : "A%02d.KVR", i);
    std::ofstream(dir / name, std::ios::binary) << ProgramText(0, 0);
  }
  fs::current_path(dir);
}

TEST_F(FileList, PickerMovesTheSelectionOverTheGridAndPages) {
  struct Case {
    const char* what;
    int files;  // the list holds these and "../"
    std::vector<int> keys;
    const char* selected;
    const char* indicator;
    int bells;
  };
  const Case cases[] = {
      {"start", 33, {}, "A00.KVR", kFirstPage, 0},
      {"right", 33, {kRight}, "A01.KVR", kFirstPage, 0},
      {"right wraps to the next row", 33, {kRight, kRight, kRight}, "A03.KVR", kFirstPage, 0},
      {"left wraps to the row above", 33, {kDown, kLeft}, "A02.KVR", kFirstPage, 0},
      {"left on the first entry", 33, {kLeft}, "A00.KVR", kFirstPage, 0},
      {"up on row 1", 33, {kUp}, "A00.KVR", kFirstPage, 0},
      {"down", 33, {kDown, kDown}, "A06.KVR", kFirstPage, 0},
      {"down stops on the last row", 33, std::vector<int>(12, kDown), "A30.KVR", kFirstPage, 0},
      {"plain H, P, K, M act as arrows", 33, {'P', 'M', 'P', 'K', 'H'}, "A03.KVR", kFirstPage, 0},
      {"h beeps", 33, {'h'}, "A00.KVR", kFirstPage, 1},
      {"other keys beep",
       33,
       {'x', kExt + kScanF5, kExt + kScanHome, ' '},
       "A00.KVR",
       kFirstPage,
       4},
      {"next page moves onto the 34th entry", 33, {kPgDn}, "../", kLastPage, 0},
      {"next page from inside the grid", 33, {kDown, kDown, kRight, kPgDn}, "../", kLastPage, 0},
      {"right on the last entry of a page", 33, {kPgDn, kRight}, "../", kLastPage, 0},
      {"down on a one-entry page", 33, {kPgDn, kDown}, "../", kLastPage, 0},
      {"next page on the last page", 33, {kPgDn, kPgDn}, "../", kLastPage, 0},
      {"previous page keeps row and column", 33, {kPgDn, kPgUp}, "A00.KVR", kFirstPage, 0},
      {"previous page on the first page", 33, {kRight, kPgUp}, "A01.KVR", kFirstPage, 0},
      {"plain Q and I page", 33, {'Q', 'I', 'M'}, "A01.KVR", kFirstPage, 0},
      {"a middle page", 69, {kPgDn, kRight}, "A34.KVR", kMiddlePage, 0},
      {"back to the middle page", 69, {kPgDn, kPgDn, kPgUp}, "A33.KVR", kMiddlePage, 0},
      {"one page shows no indicator", 4, {}, "A00.KVR", kNoIndicator, 0},
      {"down where no entry is below", 4, {kRight, kRight, kDown}, "A02.KVR", kNoIndicator, 0},
      {"down onto the short last row", 4, {kDown}, "A03.KVR", kNoIndicator, 0},
      {"right stops at the last entry", 4, {kDown, kRight, kRight}, "../", kNoIndicator, 0},
      {"the parent entry ends the list", 4, {kRight, kDown}, "../", kNoIndicator, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    EnterDirectoryWithFiles(dir_ / ("case" + std::to_string(n++)), c.files);
    KeyScript script;
    script.Type("FL").Enter();
    int bellsBefore = 0;
    script.Then([&] { bellsBefore = Console.bellCount; });
    AddKeys(script, c.keys);
    RunScript(script);
    EXPECT_EQ(Selected(), c.selected) << c.what << "\n" << DumpScreen();
    EXPECT_EQ(Indicator(), c.indicator) << c.what;
    EXPECT_EQ(Console.bellCount - bellsBefore, c.bells) << c.what;
  }
}

TEST_F(FileList, ThirtyFourEntriesShowThirtyThreeOnTheFirstPageAndOneOnTheNext) {
  EnterDirectoryWithFiles(dir_ / "sub", 33);
  KeyScript script;
  script.Type("FL").Enter();
  script.Then([] {
    for (int k = 0; k < 33; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "A%02d.KVR", k);
      EXPECT_EQ(PlaceText(k), name) << k;
    }
    EXPECT_TRUE(RowReads(4, 9, "     A00.KVR  "));  // right-aligned in 12 columns
    EXPECT_TRUE(RowReads(31, 21, kFirstPage));
    EXPECT_EQ(CellColour(31, 21), ColourText(CurrentPalette.ListBox));
    EXPECT_EQ(CellColour(15, 9), ColourText(CurrentPalette.InputField));
    EXPECT_EQ(CellColour(28, 9), ColourText(CurrentPalette.ListBox));
  });
  script.Ext(kScanPgDn);
  script.Then([] {
    EXPECT_TRUE(RowReads(4, 9, "         ../"));
    for (int k = 1; k < 33; ++k) EXPECT_EQ(PlaceText(k), "") << k << "\n" << DumpScreen();
    EXPECT_TRUE(RowReads(31, 21, kLastPage));
  });
  script.Ext(kScanPgUp);
  RunScript(script);
  EXPECT_EQ(PlaceText(32), "A32.KVR");
  EXPECT_EQ(Selected(), "A00.KVR");
  EXPECT_TRUE(RowReads(31, 21, kFirstPage));
}

TEST_F(FileList, MoreThan126MatchesListTheFirst126ThenTheParentThenTheMark) {
  EnterDirectoryWithFiles(dir_ / "sub", 130);
  KeyScript script;
  script.Type("FL").Enter().Ext(kScanPgDn);
  script.Then([] { EXPECT_TRUE(RowReads(31, 21, kMiddlePage)); });
  script.Ext(kScanPgDn).Ext(kScanPgDn);
  RunScript(script);
  // the last page starts at entry 99: entries 99..127 are places 0..28
  EXPECT_EQ(PlaceText(0), "A099.KVR");
  EXPECT_EQ(PlaceText(26), "A125.KVR");
  EXPECT_EQ(PlaceText(27), "../");
  EXPECT_EQ(PlaceText(28), ">>>>>>");
  EXPECT_EQ(PlaceText(29), "");
  EXPECT_TRUE(RowReads(31, 21, kLastPage));
}

TEST_F(FileList, ExactlyOneHundredAndTwentySixMatchesNeedNoMark) {
  EnterDirectoryWithFiles(dir_ / "sub", 126);
  KeyScript script;
  script.Type("FL").Enter().Ext(kScanPgDn).Ext(kScanPgDn).Ext(kScanPgDn);
  RunScript(script);
  EXPECT_EQ(PlaceText(26), "A125.KVR");
  EXPECT_EQ(PlaceText(27), "../");
  EXPECT_EQ(PlaceText(28), "");
}

TEST_F(FileList, EntriesShowDirectoriesWithASlashAndLongNamesShortened) {
  fs::create_directory(dir_ / "sub");
  fs::current_path(dir_ / "sub");
  fs::create_directory(dir_ / "sub" / "DATA");
  fs::create_directory(dir_ / "sub" / "ABCDEFGH.KVR");  // a directory matching the mask
  std::ofstream(dir_ / "sub" / "LANGTNAVNPAAFIL.KVR") << ProgramText(0, 0);
  std::ofstream(dir_ / "sub" / "NOTE.TXT") << "x";
  std::ofstream(dir_ / "sub" / "SMÅ.KVR") << ProgramText(0, 0);
  KeyScript script;
  script.Type("FL").Type("*.*").Enter();
  RunScript(script);
  // a 13-character directory entry takes one column more than its field
  EXPECT_TRUE(RowReads(4, 9, "ABCDEFGH.KVR/       DATA/"));
  EXPECT_EQ(PlaceText(2), "LANGTNAVNPA~");
  EXPECT_EQ(PlaceText(3), "NOTE.TXT");
  EXPECT_EQ(PlaceText(4), "SMÅ.KVR");  // shown in the screen's code page
  EXPECT_EQ(PlaceText(5), "../");
  EXPECT_EQ(PlaceText(6), "");  // "." and ".." are left out
}

TEST_F(FileList, PickingAShownNameOpensTheFileOfThatName) {
  struct Case {
    const char* file;
    int a;
  };
  const Case cases[] = {{"LANGTNAVNPAAFIL.KVR", 1234}, {"BLÅ.KVR", 77}};
  int n = 0;
  for (const Case& c : cases) {
    const fs::path d = dir_ / ("case" + std::to_string(n++));
    fs::create_directory(d);
    fs::current_path(d);
    std::ofstream(d / c.file, std::ios::binary) << ProgramText(c.a, 5);
    KeyScript script;
    script.Type("FL").Enter().Enter();
    RunScript(script);
    EXPECT_EQ(Machine.A, c.a) << c.file << "\n" << DumpScreen();
    EXPECT_EQ(CurrentMenu, MenuId::Main) << c.file;
  }
}

TEST_F(FileList, DirListingPagesWithoutASelectionAndEndsWithEnter) {
  EnterDirectoryWithFiles(dir_ / "sub", 34);
  KeyScript script;
  script.Type("FD").Enter();
  int bells = 0;
  script.Then([&] {
    bells = Console.bellCount;
    EXPECT_EQ(PlaceText(0), "A00.KVR");
    EXPECT_EQ(CellColour(15, 9), ColourText(CurrentPalette.ListBox));  // nothing highlighted
    EXPECT_TRUE(RowReads(31, 21, kFirstPage));
    EXPECT_EQ(Selected(), "<none highlighted>");
  });
  script.Ext(kScanPgDn);
  script.Then([] {
    EXPECT_EQ(PlaceText(0), "A33.KVR");  // no "../" in Dir
    EXPECT_EQ(PlaceText(1), "");
    EXPECT_TRUE(RowReads(31, 21, kLastPage));
  });
  script.Ext(kScanPgDn).Ext(kScanUp).Ext(kScanRight).Ext(kScanF1).Type("HPKMx");
  script.Then([&] {
    EXPECT_EQ(Console.bellCount - bells, 8);
    EXPECT_EQ(PlaceText(0), "A33.KVR");
  });
  script.Type("I");
  script.Then([] {
    EXPECT_EQ(PlaceText(32), "A32.KVR");
    EXPECT_TRUE(RowReads(31, 21, kFirstPage));
  });
  script.Ext(kScanPgUp).Type("Q");
  script.Then([] { EXPECT_TRUE(RowReads(31, 21, kLastPage)); });
  script.Enter();
  RunScript(script);
  EXPECT_EQ(StatusText, "ESC: retur til hovedmenu");
  EXPECT_EQ(CurrentMenu, MenuId::File);
  EXPECT_TRUE(RowReads(1, 9, std::string(23, ' ') + "║"));  // the list box is gone
}

TEST_F(FileList, ANextPageLeavesNothingOfAWideEntryInTheThirdColumn) {
  EnterDirectoryWithFiles(dir_ / "sub", 34);
  fs::remove(dir_ / "sub" / "A02.KVR");
  fs::create_directory(dir_ / "sub" / "A02XXXXX.KVR");  // 13 columns with its "/"
  KeyScript script;
  script.Type("FD").Enter();
  script.Then([] { EXPECT_TRUE(RowReads(30, 9, "A02XXXXX.KVR/")); });
  script.Ext(kScanPgDn);
  RunScript(script);
  EXPECT_TRUE(RowReads(4, 9, "     A33.KVR" + std::string(27, ' ') + "│"));
}

}  // namespace
}  // namespace kviro::test
