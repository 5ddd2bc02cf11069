// Dir ("F" then "D") and ChangeDir ("F" then "C") through the whole program, in a temporary
// directory tree.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "harness.h"
#include "in_english.h"
#include "platform/cp865.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

// The entries of the list box's first grid row, blanks between them reduced to one.
std::string FirstGridRow() {
  // A blank is kept only after a character that is not blank, which drops the leading ones and
  // leaves at most one at the end.
  std::string out;
  for (char c : ScreenText(4, 42, 9)) {
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  }
  // This cuts the blank at the end. For an empty row find_last_not_of gives npos, and npos + 1
  // wraps to 0, so the result is empty.
  return out.substr(0, out.find_last_not_of(' ') + 1);
}

// A temporary tree made current for the test, removed afterwards: program files A.KVR and
// B.KVR, a text file, and the directory SUB with C.KVR, itself holding DEEP.
class DirCommands : public ScratchDirectoryTest {
 protected:
  // The base class comes first because dir_ is used right after it, and the directories come
  // before the files because C.KVR lies in SUB.
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    fs::create_directories(dir_ / "SUB" / "DEEP");
    for (const char* name : {"A.KVR", "B.KVR", "NOTE.TXT", "SUB/C.KVR"}) MakeFile(name, "x");
  }
};

TEST_F(DirCommands, DirListsTheEntriesMatchingTheMask) {
  struct Case {
    const char* what;
    const char* from;  // below the test directory
    const char* mask;  // typed; nullptr takes the proposal
    const char* title;
    const char* entries;
  };
  const Case cases[] = {
      {"the proposal", "", nullptr, " *.KVR ", "A.KVR B.KVR"},
      {"no parent entry in a subdirectory", "SUB", nullptr, " *.KVR ", "C.KVR"},
      {"every entry", "", "*.*", " *.* ", "A.KVR B.KVR NOTE.TXT"},
      {"a name without a dot gets .KVR", "", "*", " * ", "A.KVR B.KVR"},
      {"a directory ending in /", "", "sub/", " sub/*.KVR ", "C.KVR"},
      {"a directory ending in \\", "", "SUB\\", " SUB/*.KVR ", "C.KVR"},
      {"a mask with a directory part", "", "SUB/*.*", " SUB/*.* ", "C.KVR DEEP/"},
      {"the parent as a directory part", "SUB", "../*.kvr", " ../*.kvr ", "A.KVR B.KVR"},
  };
  for (const Case& c : cases) {
    // The program is started anew for each case, from the directory the case names.
    fs::current_path(dir_ / c.from);
    KeyScript script;
    script.Type("FD");
    script.Then([] {
      EXPECT_EQ(PromptText(), "*.KVR");
      EXPECT_TRUE(RowHolds(5, " Filmaske: "));
      EXPECT_EQ(StatusText, "ESC: exit Dir");
      EXPECT_EQ(CurrentTitle, "DIR");
    });
    // The first typed character replaces the proposal, so the mask need not be deleted first;
    // without typing, Enter accepts *.KVR.
    if (c.mask) script.Type(c.mask);
    script.Enter();
    // The lambda refers to c of this round, so the script has to run before the round ends.
    script.Then([&] {
      EXPECT_TRUE(RowHolds(7, c.title)) << c.what;
      EXPECT_EQ(FirstGridRow(), c.entries) << c.what << "\n" << DumpScreen();
      EXPECT_EQ(StatusText, "ESC: exit") << c.what;
      EXPECT_EQ(CellColour(15, 9), ColourText(CurrentPalette.ListBox)) << c.what;
    });
    script.Esc();
    RunScript(script);
    EXPECT_EQ(CurrentMenu, MenuId::File) << c.what;
    EXPECT_EQ(StatusText, "ESC: retur til hovedmenu") << c.what;
    // Row 9 belonged to the list and row 6 to the prompt. Both must be blank again up to the
    // border in column 24, so neither box may leave anything behind.
    EXPECT_TRUE(RowReads(1, 9, std::string(23, ' ') + "║")) << c.what;  // the box is gone
    EXPECT_TRUE(RowReads(1, 6, std::string(23, ' ') + "║")) << c.what;
  }
}

TEST_F(DirCommands, DirWithNoMatchShowsNoFilesUntilEsc) {
  KeyScript script;
  script.Type("FD").Type("*.qqq").Enter();
  script.Then([] {
    EXPECT_TRUE(RowHolds(10, "Ingen filer"));
    EXPECT_TRUE(RowHolds(11, " Tryk på ESC "));
    EXPECT_EQ(CellColour(8, 10), ColourText(CurrentPalette.DialogBox));
  });
  // Keys other than ESC must be swallowed here: if the x reached the menu or the wait ended on
  // Enter, the message would be gone at the next check.
  script.Enter().Type("x");  // only ESC ends the wait
  script.Then([] { EXPECT_TRUE(RowHolds(10, "Ingen filer")); });
  script.Esc();
  RunScript(script);
  EXPECT_EQ(StatusText, "ESC: retur til hovedmenu");
  EXPECT_TRUE(RowReads(1, 10, std::string(23, ' ') + "║"));
}

TEST_F(DirCommands, DirEndsAtOnceOnEscOrAnEmptyMask) {
  for (bool useEsc : {true, false}) {
    KeyScript script;
    script.Type("FD");
    if (useEsc) {
      script.Type("*.*").Esc();
    } else {
      // Enter alone would accept the proposal. The typed a replaces it and the backspace removes
      // the a, which leaves the field empty.
      script.Type("a").Key(kKeyBackspace).Enter();
    }
    RunScript(script);
    EXPECT_EQ(CurrentMenu, MenuId::File) << useEsc;
    EXPECT_EQ(StatusText, "ESC: retur til hovedmenu") << useEsc;
    EXPECT_TRUE(RowReads(1, 6, std::string(23, ' ') + "║")) << useEsc;
    EXPECT_TRUE(RowReads(1, 9, std::string(23, ' ') + "║")) << useEsc;
  }
}

TEST_F(DirCommands, ChangeDirEntersTheTypedDirectory) {
  struct Case {
    const char* what;
    const char* from;  // below the test directory
    const char* typed;
    const char* to;  // below the test directory; nullptr: the root
  };
  // The typed path may differ in case from the directory on disk, but the directory entered is
  // spelled as on disk: "SUB\deep" leads to SUB/DEEP.
  const Case cases[] = {
      {"a subdirectory", "", "sub", "SUB"}, {"a path with \\", "", "SUB\\deep", "SUB/DEEP"},
      {"a trailing /", "", "SUB/", "SUB"},  {"the parent", "SUB/DEEP", "..", "SUB"},
      {"the root", "SUB", "/", nullptr},
  };
  for (const Case& c : cases) {
    fs::current_path(dir_ / c.from);
    KeyScript script;
    script.Type("FC");
    script.Then([] {
      // The prompt is read as UTF-8 while CurrentDirectory holds CP865 bytes, so one of them is
      // converted before they are compared.
      EXPECT_EQ(PromptText(), Utf8FromCp865(CurrentDirectory));  // proposed
      EXPECT_TRUE(RowHolds(5, " Ny directory: "));
      EXPECT_EQ(StatusText, "ESC: exit ChangeDir");
      EXPECT_EQ(CurrentTitle, "ChangeDir");
    });
    script.Type(c.typed).Enter();
    RunScript(script);
    const fs::path want = c.to ? dir_ / c.to : fs::path("/");
    EXPECT_EQ(fs::current_path(), want) << c.what;
    // The program keeps its own copy of the current directory, which has to follow the one of the
    // process.
    EXPECT_EQ(fs::path(CurrentDirectory), want) << c.what;
    EXPECT_TRUE(RowHolds(4, want.string())) << c.what;  // the information line
    EXPECT_EQ(StatusText, "ESC: retur til hovedmenu") << c.what;
    EXPECT_TRUE(RowReads(1, 6, std::string(23, ' ') + "║")) << c.what;
  }
}

TEST_F(DirCommands, PromptsAndMessagesInEnglish) {
  // The object is named so that it lasts until the test ends; a temporary would be destroyed
  // before the script runs.
  const InEnglish english;
  KeyScript script;
  // The File menu stays open after Dir, so C alone starts ChangeDir later in the script. Of the
  // two ESCs at the end, the first closes the error and the second leaves the prompt that comes
  // back after it.
  script.Type("FD")
      .Then([] {
        EXPECT_TRUE(RowHolds(5, "─ File mask: ─"));
        EXPECT_EQ(StatusText, "ESC: exit Dir");
      })
      .Type("*.qqq")
      .Enter()
      .Then([] {
        EXPECT_TRUE(RowHolds(10, "No files"));
        EXPECT_TRUE(RowHolds(11, " Press ESC "));
      })
      .Esc()
      .Then([] { EXPECT_EQ(StatusText, "ESC: back to main menu"); })
      .Type("C")
      .Then([] {
        EXPECT_TRUE(RowHolds(5, "─ New directory: ─"));
        EXPECT_EQ(StatusText, "ESC: exit ChangeDir");
      })
      .Type("nosuch")
      .Enter()
      .Then([] {
        EXPECT_TRUE(RowHolds(9, "═ ERROR ═"));
        EXPECT_TRUE(RowHolds(10, "Cannot find directory"));
        EXPECT_TRUE(RowHolds(11, " Press ESC "));
      })
      .Esc()
      .Esc();
  RunScript(script);
  EXPECT_EQ(fs::current_path(), dir_);
}

TEST_F(DirCommands, ChangeDirToAMissingDirectoryAsksAgainWithThePathAsTyped) {
  KeyScript script;
  script.Type("FC").Type("sub\\nosuch").Enter();
  script.Then([] {
    EXPECT_TRUE(RowHolds(9, " FEJL "));
    EXPECT_TRUE(RowHolds(10, "Kan ikke finde directory"));
    EXPECT_TRUE(RowHolds(11, " Tryk på ESC "));
    EXPECT_EQ(CellColour(8, 10), ColourText(CurrentPalette.AlertBox));
  });
  // The j and Enter must not close the message or reach the prompt behind it; ESC does close it.
  script.Type("j").Enter().Esc();
  script.Then([] {
    EXPECT_EQ(PromptText(), "sub\\nosuch");
    EXPECT_EQ(StatusText, "ESC: exit ChangeDir");
    EXPECT_TRUE(RowReads(1, 10, std::string(23, ' ') + "║"));
  });
  script.Type("SUB").Enter();
  RunScript(script);
  EXPECT_EQ(fs::current_path(), dir_ / "SUB");
  EXPECT_EQ(StatusText, "ESC: retur til hovedmenu");
}

TEST_F(DirCommands, ChangeDirLeavesTheDirectoryOnEscOrAnEmptyPath) {
  for (bool useEsc : {true, false}) {
    KeyScript script;
    script.Type("FC");
    if (useEsc) {
      // ESC discards the path even though SUB exists and could have been entered.
      script.Type("SUB").Esc();
    } else {
      script.Type("a").Key(kKeyBackspace).Enter();
    }
    RunScript(script);
    EXPECT_EQ(fs::current_path(), dir_) << useEsc;
    EXPECT_EQ(fs::path(CurrentDirectory), dir_) << useEsc;
    EXPECT_EQ(StatusText, "ESC: retur til hovedmenu") << useEsc;
  }
}

// A current directory whose path is longer than the field's 80 characters: the proposal is "."
// (the field cannot hold the path), Enter on it stays there and later Saves land there, though
// the directory that the path's first 80 characters name exists too.
TEST_F(DirCommands, ChangeDirInADirectoryLongerThanTheFieldStaysOnEnter) {
  const std::string name(100, 'L');
  const fs::path deep = dir_ / name;
  // The check keeps the subtraction below from wrapping around, and leaves room for at least one L
  // in the shortened name.
  ASSERT_LT(dir_.string().size() + 1, 80u);
  // The shortened path is exactly 80 characters: with a dir_ of 20 characters, 20 + 1 for the
  // separator leaves 59 of the 100 L's.
  const fs::path cut = dir_ / name.substr(0, 80 - (dir_.string().size() + 1));
  ASSERT_EQ(cut.string().size(), 80u);
  fs::create_directories(deep);
  // As this directory exists, a path cut off at 80 characters would be entered without any error;
  // the place where PROG.KVR lands would then give it away.
  fs::create_directories(cut);
  struct Case {
    const char* what;
    const char* typed;  // before Enter; "" for the proposal unchanged
    fs::path to;
  };
  const Case cases[] = {
      {"Enter on the proposal", "", deep},
      {"the parent", "..", dir_},
  };
  for (const Case& c : cases) {
    fs::current_path(deep);
    KeyScript script;
    script.Type("FC");
    script.Then([] { EXPECT_EQ(PromptText(), "."); });
    // An empty string types nothing, so in the first case Enter accepts the proposed "." and the
    // directory stays.
    script.Type(c.typed).Enter();
    script.Then([] { EXPECT_EQ(StatusText, "ESC: retur til hovedmenu"); });
    // Saving shows that later file commands use the directory too, beyond what the two path checks
    // tell.
    script.Type("S").Type("PROG").Enter();
    RunScript(script);
    EXPECT_EQ(fs::current_path(), c.to) << c.what;
    EXPECT_EQ(fs::path(CurrentDirectory), c.to) << c.what;
    EXPECT_TRUE(fs::exists(c.to / "PROG.KVR")) << c.what;
    EXPECT_FALSE(fs::exists(cut / "PROG.KVR")) << c.what;
    fs::remove(c.to / "PROG.KVR");
  }
}

TEST_F(DirCommands, ALaterLoadListsTheNewDirectoryWithItsParent) {
  KeyScript script;
  // L follows directly because the File menu is still open, and Enter takes the mask Load
  // proposes. The script ends with the list on the screen, where its first row can be read. Unlike
  // Dir, Load offers the parent directory as an entry.
  script.Type("FC").Type("SUB").Enter().Type("L").Enter();
  RunScript(script);
  EXPECT_EQ(FirstGridRow(), "C.KVR ../");
}

}  // namespace
}  // namespace kviro::test
