// File names as the system has them, through the whole program: names that do not convert
// exactly to the code page (other scripts, Latin-1 bytes, overlong UTF-8, control characters)
// are shown with a stand-in but opened by their own bytes, and never matched by a typed name.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/machine_state.h"
#include "harness.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "workbench/files/current_file.h"
#include "workbench/shell/app.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

class FileNameBytes : public ScratchDirectoryTest {};

// The first row of the list box's grid (screen row 9) inside the frame.
std::string FirstGridRow() {
  return ScreenText(4, 42, 9);
}

TEST_F(FileNameBytes, SavingStandInsMakesANewFileAndLeavesTheUnconvertibleOneAlone) {
  const std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.KVR";  // 日本語.KVR
  MakeFile(japanese, ProgramText(5, 0));
  bool asked = false;
  KeyScript script;
  script.Then([] { Machine.A = 9; });
  script.Type("fs").Type("???").Enter().Then(
      [&] { asked = ScreenRow(10).find("Filen eksisterer allerede") != std::string::npos; });
  script.Type("j");
  RunScript(script);
  EXPECT_FALSE(asked) << DumpScreen();
  EXPECT_EQ(FileContents(dir_ / japanese), ProgramText(5, 0));
  EXPECT_EQ(FileContents(dir_ / "???.KVR").substr(0, 20), "KVIRO DECIMAL\r\n9 0\r\n");
}

// Saves with Enter on the proposal after the script so far, answering the overwrite question
// with `answer`; records whether the question came.
void SaveOnTheProposal(KeyScript& script, bool& asked, const char* answer) {
  script.Then([] { Machine.A = 9; });
  script.Type("fs").Enter().Then(
      [&] { asked = ScreenRow(10).find("Filen eksisterer allerede") != std::string::npos; });
  script.Type(answer);
}

TEST_F(FileNameBytes, TheUnchangedProposalOfALoadedStandInNameSavesToThatFile) {
  struct Case {
    const char* label;
    std::string systemName;
    std::string standIn;  // the file the stand-in names, which must not be made
  };
  const Case cases[] = {
      {"other script", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.KVR", "???.KVR"},
      {"Latin-1 byte",
       "\xc6"
       "BLE.KVR",
       "?BLE.KVR"},
      {"backslash", "A\\B.KVR", "B.KVR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MakeFile(c.systemName, ProgramText(5, 0));
    bool asked = false;
    std::string infoLine;
    KeyScript script;
    script.Type("fl").Enter().Enter();  // the proposed mask, then the one entry
    SaveOnTheProposal(script, asked, "j");
    script.Type("f").Then([&] { infoLine = ScreenRow(4); });
    RunScript(script);
    EXPECT_TRUE(asked) << DumpScreen();
    EXPECT_EQ(FileContents(dir_ / c.systemName).substr(0, 20), "KVIRO DECIMAL\r\n9 0\r\n");
    EXPECT_FALSE(fs::exists(dir_ / c.standIn));
    // The information line keeps the stand-in.
    const std::string shown = c.standIn.substr(0, c.standIn.size() - 4);
    EXPECT_NE(infoLine.find("/" + shown + ".KVR "), std::string::npos) << infoLine;
    fs::remove(dir_ / c.systemName);
  }
}

// The Save prompt holds 80 characters: the name cut there would be another file.
TEST_F(FileNameBytes, ALoadedNameLongerThanThePromptIsSavedBackToItsFile) {
  const std::string name = std::string(200, 'L') + ".KVR";
  MakeFile(name, ProgramText(5, 0));
  bool asked = false;
  KeyScript script;
  script.Type("fl").Enter().Enter();
  SaveOnTheProposal(script, asked, "j");
  RunScript(script);
  EXPECT_TRUE(asked) << DumpScreen();
  EXPECT_EQ(FileContents(dir_ / name).substr(0, 20), "KVIRO DECIMAL\r\n9 0\r\n");
  EXPECT_FALSE(fs::exists(dir_ / std::string(80, 'L')));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileNameBytes, DecliningTheOverwriteOfALoadedStandInNameWritesNothing) {
  const std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.KVR";
  MakeFile(japanese, ProgramText(5, 0));
  bool asked = false;
  KeyScript script;
  script.Type("fl").Enter().Enter();
  SaveOnTheProposal(script, asked, "n");
  script.Esc();
  RunScript(script);
  EXPECT_TRUE(asked) << DumpScreen();
  EXPECT_EQ(FileContents(dir_ / japanese), ProgramText(5, 0));
  EXPECT_FALSE(fs::exists(dir_ / "???.KVR"));
}

TEST_F(FileNameBytes, ANameTypedAfterLoadingAStandInNameIsANewName) {
  const std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.KVR";
  MakeFile(japanese, ProgramText(5, 0));
  KeyScript script;
  script.Type("fl").Enter().Enter();
  script.Then([] { Machine.A = 9; });
  // "???" typed over its own stand-ins is a new file, the loaded one stays.
  script.Type("fs").Type("???").Enter();
  RunScript(script);
  EXPECT_EQ(FileContents(dir_ / japanese), ProgramText(5, 0));
  EXPECT_EQ(FileContents(dir_ / "???.KVR").substr(0, 20), "KVIRO DECIMAL\r\n9 0\r\n");
}

TEST_F(FileNameBytes, AStartingProgramWithAStandInNameIsSavedToItsFile) {
  const std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.KVR";
  MakeFile(japanese, ProgramText(5, 0));
  MachineState state;
  state.A = 5;
  SetStartingProgram(state, "???", japanese);
  bool asked = false;
  KeyScript script;
  SaveOnTheProposal(script, asked, "j");
  RunScript(script);
  EXPECT_TRUE(asked) << DumpScreen();
  EXPECT_EQ(FileContents(dir_ / japanese).substr(0, 20), "KVIRO DECIMAL\r\n9 0\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "???.KVR"));
}

TEST_F(FileNameBytes, ALoadedNameLongerThanEightLettersIsSavedBackToItsFile) {
  MakeFile("factorial.KVR", ProgramText(5, 0));
  bool asked = false;
  std::string infoLine;
  KeyScript script;
  script.Type("fl").Enter().Enter();
  SaveOnTheProposal(script, asked, "j");
  script.Type("f").Then([&] { infoLine = ScreenRow(4); });
  RunScript(script);
  EXPECT_TRUE(asked) << DumpScreen();
  EXPECT_EQ(FileContents(dir_ / "factorial.KVR").substr(0, 20), "KVIRO DECIMAL\r\n9 0\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "FACTORIAL"));
  EXPECT_NE(infoLine.find("/FACTORIAL.KVR "), std::string::npos) << infoLine;
}

// A current directory whose path the code page cannot hold is proposed as "." by ChangeDir:
// its stand-ins would name another directory ("??" beside "日本"), or none.
TEST_F(FileNameBytes, ChangeDirInADirectoryWithStandInsStaysOnEnter) {
  struct Case {
    const char* label;
    std::string name;
    std::string standIn;  // another directory the stand-ins name
  };
  const Case cases[] = {
      {"other script", "\xe6\x97\xa5\xe6\x9c\xac", "??"},
      {"Latin-1 byte", "\xc6X", "?X"},
      {"backslash", "A\\B", "A/B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::create_directories(dir_ / c.name);
    fs::create_directories(dir_ / c.standIn);
    fs::current_path(dir_ / c.name);
    std::string proposal;
    KeyScript script;
    script.Type("fc").Then([&] { proposal = ScreenText(6, 8, 6); });
    script.Enter().Type("s").Type("PROG").Enter();
    RunScript(script);
    EXPECT_EQ(proposal, ".  ") << DumpScreen();
    EXPECT_EQ(fs::current_path(), dir_ / c.name);
    EXPECT_TRUE(fs::exists(dir_ / c.name / "PROG.KVR"));
    EXPECT_FALSE(fs::exists(dir_ / c.standIn / "PROG.KVR"));
  }
}

TEST_F(FileNameBytes, LatinOneTwinsAreListedAlikeAndEachOpensItself) {
  MakeFile(
      "\xc6"
      "BLE.KVR",
      ProgramText(1, 0));  // ÆBLE.KVR in Latin-1
  MakeFile(
      "\xd8"
      "BLE.KVR",
      ProgramText(2, 0));  // ØBLE.KVR in Latin-1
  for (int pick = 0; pick < 2; ++pick) {
    SCOPED_TRACE(pick);
    KeyScript script;
    script.Type("fl").Enter().Then([] {
      EXPECT_EQ(FirstGridRow(), "    ?BLE.KVR     ?BLE.KVR          ../ ") << DumpScreen();
    });
    if (pick == 1) script.Ext(kScanRight);
    script.Enter();
    RunScript(script);
    EXPECT_EQ(Machine.A, pick + 1);
    EXPECT_EQ(CurrentMenu, MenuId::Main);
  }
}

TEST_F(FileNameBytes, AnOverlongSlashIsNoSeparator) {
  fs::create_directory(dir_ / "A");
  MakeFile("A/B.KVR", ProgramText(3, 0));
  MakeFile(
      "A\xc0\xaf"
      "B.KVR",
      ProgramText(4, 0));  // an overlong "/"
  KeyScript script;
  script.Type("fl").Enter().Then([] {
    EXPECT_EQ(FirstGridRow(), "    A??B.KVR          ../" + std::string(14, ' ')) << DumpScreen();
  });
  script.Enter();
  RunScript(script);
  EXPECT_EQ(Machine.A, 4);
}

TEST_F(FileNameBytes, DirectoriesThatDoNotConvertAreEnteredByTheirBytes) {
  fs::create_directory(dir_ /
                       "\xc6"
                       "DIR");  // Latin-1 ÆDIR and ØDIR, both shown as ?DIR
  fs::create_directory(dir_ /
                       "\xd8"
                       "DIR");
  MakeFile(
      "\xc6"
      "DIR/IN.KVR",
      ProgramText(8, 0));
  MakeFile(
      "\xd8"
      "DIR/IN.KVR",
      ProgramText(9, 0));
  KeyScript script;
  script.Type("fl").Type("*.*").Enter().Ext(kScanRight).Enter();  // the second ?DIR/
  script.Enter().Enter();                                         // the proposed mask, then IN.KVR
  RunScript(script);
  EXPECT_EQ(fs::current_path(), dir_ /
                                    "\xd8"
                                    "DIR");
  EXPECT_EQ(Machine.A, 9);
}

TEST_F(FileNameBytes, ControlCharactersInNamesNeverActOnTheScreen) {
  MakeFile("NL\nX.KVR", ProgramText(11, 0));
  MakeFile("BEL\a.KVR", ProgramText(12, 0));
  uint64_t bells = 0;
  KeyScript script;
  script.Then([&] { bells = Console.bellCount; });
  script.Type("fd").Enter().Then([&] {
    EXPECT_EQ(FirstGridRow(), "    BEL?.KVR     NL?X.KVR" + std::string(14, ' ')) << DumpScreen();
    EXPECT_TRUE(RowReads(2, 10, "│" + std::string(40, ' ') + "│")) << DumpScreen();
    EXPECT_EQ(Console.bellCount, bells);
  });
  script.Esc();
  // Loaded, the name stands on the information line of the FILE menu, and the frame holds.
  script.Type("l").Enter().Ext(kScanRight).Enter().Type("f").Then([&] {
    EXPECT_TRUE(RowReads(1, 4, dir_.string() + "/NL?X.KVR ")) << DumpScreen();
    EXPECT_TRUE(RowReads(1, 5, "═══════════════════════╦═══")) << DumpScreen();
    EXPECT_EQ(Console.bellCount, bells);
  });
  RunScript(script);
  EXPECT_EQ(Machine.A, 11);
}

}  // namespace
}  // namespace kviro::test
