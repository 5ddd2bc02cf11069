// Whole screens against reference files in tests/golden (the Danish screens) and
// tests/golden/en (the same screens in English): text and colours of all 80x25 cells in the form
// the harness prints them. On a difference the rows that differ are printed and the
// actual screen is kept in the build folder (golden-actual/) for a side-by-side diff; after a
// reviewed change KVIRO_UPDATE_GOLDEN=1 writes the actual screens as the new references.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "harness.h"
#include "in_english.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

// The lines of a text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Where the actual screens of failed comparisons are kept: beside the test program.
fs::path ActualFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return (error ? fs::current_path() : program.parent_path()) / "golden-actual";
}

// Compares the screen shown now with the reference file of that name ("en/workbench" for one in
// tests/golden/en).
::testing::AssertionResult MatchesGolden(const std::string& name) {
  const char* source = std::getenv("KVIRO_SOURCE_DIR");
  if (source == nullptr) return ::testing::AssertionFailure() << "KVIRO_SOURCE_DIR is not set";
  const fs::path golden = fs::path(source) / "tests" / "golden" / (name + ".txt");
  const std::string actual = DumpScreenCells();

  const char* update = std::getenv("KVIRO_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary) << actual;
    return ::testing::AssertionSuccess();
  }

  const std::string expected = FileContents(golden);
  if (expected == actual) return ::testing::AssertionSuccess();

  const fs::path kept = ActualFolder() / (name + ".txt");
  fs::create_directories(kept.parent_path());
  std::ofstream(kept, std::ios::binary) << actual;
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "the screen differs from " << golden.string() << " (actual screen kept in "
          << kept.string() << "; KVIRO_UPDATE_GOLDEN=1 rewrites the reference)\n";
  const std::vector<std::string> want = Lines(expected), got = Lines(actual);
  for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "<none>";
    const std::string g = i < got.size() ? got[i] : "<none>";
    if (w != g) failure << "expected: " << w << "\n  actual: " << g << "\n";
  }
  return failure;
}

// The screens that have a reference in each language: the keys that lead there, from the
// workbench or from the title page.
struct GoldenScreen {
  const char* name;
  KeyScript keys;
  bool fromTitle;
};

// Runs to each screen and compares it with its reference in a folder ("" or "en/").
void ExpectTheScreensIn(const std::string& folder) {
  const GoldenScreen screens[] = {
      {"workbench", KeyScript(), false},
      {"help_panel", KeyScript().Ext(kScanF1), false},
      {"dialog_over_help", KeyScript().Ext(kScanF1).Esc(), false},
      {"title_page", KeyScript(), true},
  };
  for (const GoldenScreen& screen : screens) {
    if (screen.fromTitle) {
      RunScriptFromTitle(screen.keys);
    } else {
      RunScript(screen.keys);
    }
    EXPECT_TRUE(MatchesGolden(folder + screen.name)) << screen.name;
  }
}

TEST(GoldenScreens, WorkbenchHelpPanelQuitQuestionAndTitlePage) {
  ExpectTheScreensIn("");
}

// The same screens with English chosen.
class GoldenScreensInEnglish : public ::testing::Test {
 protected:
  const InEnglish english_;
};

TEST_F(GoldenScreensInEnglish, WorkbenchHelpPanelQuitQuestionAndTitlePage) {
  ExpectTheScreensIn("en/");
}

// A directory of its own with a few program files, shown under a fixed name.
class GoldenDirectory : public ScratchDirectoryTest {};

TEST_F(GoldenDirectory, DirectoryList) {
  for (const char* name : {"ALFA.KVR", "BETA.KVR", "GAMMA.KVR", "NOTER.TXT"}) MakeFile(name, "x");
  KeyScript script;
  // The information line shows the directory; a fixed name keeps the screen the same anywhere.
  script.Then([] { CurrentDirectory = "/home/elev"; });
  script.Type("F").Type("D").Enter();
  RunScript(script);
  EXPECT_TRUE(MatchesGolden("directory_list"));
}

// English screens of the editor and the file commands, in tests/golden/en.
class GoldenEnglish : public ScratchDirectoryTest {
 protected:
  // Starts with the directory shown under a fixed name, so the screen is the same anywhere.
  static KeyScript FixedDirectory() {
    KeyScript script;
    script.Then([] { CurrentDirectory = "/home/student"; });
    return script;
  }
  const InEnglish english_;
};

TEST_F(GoldenEnglish, SaveOverwriteQuestion) {
  MakeFile("ALFA.KVR", "x");
  RunScript(FixedDirectory().Type("F").Type("S").Type("alfa").Enter());
  EXPECT_TRUE(MatchesGolden("en/save_overwrite"));
}

TEST_F(GoldenEnglish, LoadFileNotFound) {
  RunScript(FixedDirectory().Type("F").Type("L").Type("nosuch").Enter());
  EXPECT_TRUE(MatchesGolden("en/load_file_not_found"));
}

TEST_F(GoldenEnglish, EditNumberOutOfRange) {
  RunScript(FixedDirectory().Type("E").Type("99999").Enter());
  EXPECT_TRUE(MatchesGolden("en/edit_out_of_range"));
}

TEST_F(GoldenEnglish, IndWrongKey) {
  KeyScript script = FixedDirectory();
  script.Then([] {
    Machine.memory[0] = 820;  // IND 20
    RedrawItem(0);
  });
  RunScript(script.Type("R").Type("x"));
  EXPECT_TRUE(MatchesGolden("en/ind_wrong_key"));
}

}  // namespace
}  // namespace kviro::test
