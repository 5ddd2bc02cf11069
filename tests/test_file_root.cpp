// A folder as the program's whole file system (the web page's stored folder): "/" is the
// folder, ".." at its top stays there, and Save, Load, Dir and ChangeDir never leave it.
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "harness.h"
#include "platform/cp865.h"
#include "platform/file_system.h"
#include "workbench/files/current_file.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

// The entries of the list box's first grid row, blanks between them reduced to one.
std::string FirstGridRow() {
  std::string out;
  for (char c : ScreenText(4, 42, 9)) {
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  }
  return out.substr(0, out.find_last_not_of(' ') + 1);
}

// The names in a directory, sorted.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A scratch directory holding OUTSIDE.KVR and the folder ROOT, which is made the program's
// root and current: A.KVR in it and SUB with C.KVR.
class FileRoot : public ScratchDirectoryTest {
 protected:
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    root_ = dir_ / "ROOT";
    fs::create_directories(root_ / "SUB");
    for (const char* name : {"OUTSIDE.KVR", "ROOT/A.KVR", "ROOT/SUB/C.KVR"}) {
      MakeFile(name, ProgramText(7, 0));
    }
    SetFileRoot(root_.string());
    fs::current_path(root_);
  }
  void TearDown() override {
    SetFileRoot("");
    CurrentFileName.clear();
    ScratchDirectoryTest::TearDown();
  }
  fs::path root_;
};

TEST_F(FileRoot, SaveAtTheTopStaysInTheFolder) {
  const struct {
    const char* typed;
    const char* written;  // below the root
    const char* info;     // the information line's start
  } cases[] = {
      {"../x", "X.KVR", "/X.KVR "},       {"/x", "X.KVR", "/X.KVR "},
      {"..\\..\\x", "X.KVR", "/X.KVR "},  {"/sub/../../y", "Y.KVR", "/Y.KVR "},
      {"/sub/z", "SUB/Z.KVR", "/Z.KVR "},
  };
  for (const auto& c : cases) {
    fs::remove(root_ / "X.KVR");
    fs::remove(root_ / "Y.KVR");
    KeyScript script;
    script.Type("fs").Type(c.typed).Enter();
    RunScript(script);
    EXPECT_NE(FileContents(root_ / c.written), "<missing>") << c.typed;
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"OUTSIDE.KVR", "ROOT"})) << c.typed;
    EXPECT_TRUE(RowReads(1, 4, c.info)) << c.typed;
    EXPECT_EQ(fs::current_path(), root_) << c.typed;
  }
}

TEST_F(FileRoot, ChangeDirNeverLeavesTheFolder) {
  const struct {
    const char* from;  // below the root
    const char* typed;
    const char* to;     // below the root
    const char* shown;  // the current directory as the program shows it
  } cases[] = {
      {"", "..", "", "/"},   {"", "../..", "", "/"},      {"SUB", "../..", "", "/"},
      {"SUB", "/", "", "/"}, {"", "/sub", "SUB", "/SUB"}, {"SUB", "..", "", "/"},
  };
  for (const auto& c : cases) {
    fs::current_path(root_ / c.from);
    KeyScript script;
    script.Type("FC").Type(c.typed).Enter();
    RunScript(script);
    EXPECT_EQ(fs::current_path(), c.to[0] ? root_ / c.to : root_) << c.from << " " << c.typed;
    EXPECT_EQ(CurrentDirectory, c.shown) << c.from << " " << c.typed;
    EXPECT_TRUE(RowReads(1, 4, std::string(c.shown) + (c.to[0] ? "/ " : " ")))
        << c.from << " " << c.typed;
  }
}

TEST_F(FileRoot, DirAndTheLoadListShowTheFolderAlone) {
  const struct {
    const char* what;
    const char* keys;  // after the file menu's letter
    const char* entries;
  } cases[] = {
      {"Dir of every entry", "D*.*\r", "A.KVR SUB/"},
      {"Dir of the parent at the top", "D../*.*\r", "A.KVR SUB/"},
      {"Dir of the top", "D/*.KVR\r", "A.KVR"},
      {"Load's list at the top has no parent", "L\r", "A.KVR"},
  };
  for (const auto& c : cases) {
    KeyScript script;
    script.Type("F");
    script.Type(c.keys);
    script.Then([&] { EXPECT_EQ(FirstGridRow(), c.entries) << c.what << "\n" << DumpScreen(); });
    script.Esc();
    RunScript(script);
  }
}

TEST_F(FileRoot, LoadOfAPathOutsideFindsTheFolderFile) {
  // "../OUTSIDE.KVR" at the top is "/OUTSIDE.KVR" in the folder, which has none.
  KeyScript script;
  script.Type("FL").Type("../outside").Enter();
  script.Then([] { EXPECT_TRUE(RowHolds(10, "Fil findes ikke")) << DumpScreen(); });
  script.Esc();
  RunScript(script);
  EXPECT_NE(Utf8FromCp865(CurrentFileName), "OUTSIDE");
}

// Whether any row of the screen names one of the host's own files, in any letter case.
bool ScreenNamesAnOwnFile() {
  for (int y = 1; y <= 25; ++y) {
    std::string row = ScreenText(1, 80, y);
    for (char& c : row) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (row.find(".kviro-") != std::string::npos) return true;
  }
  return false;
}

// The host's own files in the folder (the page's records, a Save's temporary) are neither
// listed, found nor replaced by the program's file commands.
TEST_F(FileRoot, TheHostsOwnFilesStayOutOfReach) {
  const std::string record = ProgramText(7, 0);  // a record a Load would take, were it reached
  MakeFile("ROOT/.kviro-examples", record);
  MakeFile("ROOT/.kviro-save-abc123", "half");
  for (const char* keys : {"D*.*\r", "D.*\r", "D.KVIRO*.*\r", "D/sub/../*\r", "L\r"}) {
    KeyScript script;
    script.Type("F");
    script.Type(keys);
    script.Then([&] { EXPECT_FALSE(ScreenNamesAnOwnFile()) << keys << "\n" << DumpScreen(); });
    script.Esc();
    RunScript(script);
  }
  for (const char* typed : {".kviro-examples", ".KVIRO-EXAMPLES", "/sub/../.kviro-examples"}) {
    KeyScript load;
    load.Type("FL").Type(typed).Enter();
    load.Esc();
    RunScript(load);
    EXPECT_NE(Machine.A, 7) << typed << " was loaded";
    KeyScript save;
    save.Type("FS").Type(typed).Enter().Type("j");
    save.Esc();
    RunScript(save);
    EXPECT_EQ(FileContents(root_ / ".kviro-examples"), record) << typed;
    CurrentFileName.clear();
  }
  EXPECT_EQ(FileContents(root_ / ".kviro-save-abc123"), "half");
  // Nor does a Save make one that differs from them in letter case alone.
  KeyScript save;
  save.Type("FS").Type(".kviro-e").Enter().Esc().Esc();
  RunScript(save);
  EXPECT_EQ(Names(root_),
            (std::vector<std::string>{".kviro-examples", ".kviro-save-abc123", "A.KVR", "SUB"}));
}

}  // namespace
}  // namespace kviro::test
