// The Load command through the whole program ("F" then "L"), in a temporary directory tree:
// plain names, masks and the picker, directory changes, and every message it can show.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "harness.h"
#include "in_english.h"
#include "platform/cp865.h"
#include "workbench/files/current_file.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

// A fresh temporary directory made current for the test, removed afterwards.
class LoadCommand : public ScratchDirectoryTest {};

// ProgramText takes the values for Machine.A and Machine.P, then the cells from 0 up, so the 42,
// 7, 850 and 100 checked below can come only from the file. A current name with .KVR loses that
// extension.
TEST_F(LoadCommand, APlainNameLoadsTheFileAndReturnsToTheMainMenu) {
  MakeFile("TEST.KVR", ProgramText(42, 7, {850, 950, 100}));
  KeyScript script;
  script.Type("FL");
  script.Then([] {
    EXPECT_EQ(PromptText(), "*.KVR");
    EXPECT_TRUE(RowHolds(5, " Load filnavn: "));
    EXPECT_EQ(StatusText, "ESC: exit Load");
    EXPECT_EQ(CurrentTitle, "LOAD");
  });
  // The first typed letter replaces the proposed "*.KVR" instead of adding to it. The name needs
  // neither capitals nor extension: "test" finds TEST.KVR.
  script.Type("test").Enter();
  RunScript(script);
  EXPECT_EQ(Machine.A, 42);
  EXPECT_EQ(Machine.P, 7);
  EXPECT_EQ(Machine.memory[0], 850);
  EXPECT_EQ(Machine.memory[2], 100);
  EXPECT_EQ(CurrentFileName, "TEST");
  EXPECT_EQ(CurrentMenu, MenuId::Main);
  EXPECT_TRUE(RowReads(1, 24, std::string(80, ' ')));  // the status line is empty
  EXPECT_TRUE(RowReads(1, 4, std::string(80, ' ')));
  // The panels must show the loaded values too, not just the machine state hold them.
  // FormatCellValue gives code page 865 text, so it is converted before it is compared with the
  // UTF-8 screen text.
  EXPECT_NE(ScreenText(29, 36, 7).find(Utf8FromCp865(FormatCellValue(42))), std::string::npos)
      << DumpScreen();
  EXPECT_NE(ScreenText(51, 58, 6).find(Utf8FromCp865(FormatCellValue(850))), std::string::npos)
      << DumpScreen();
  // Row 6 was under the prompt box: 23 blanks and then the panel border in column 24 show that the
  // background was put back.
  EXPECT_TRUE(RowReads(1, 6, std::string(23, ' ') + "║"));  // the prompt box is gone
  EXPECT_EQ(RememberedColours, CurrentPalette.Normal);
}

// Enter on the untouched proposal opens the picker, since the text is a mask and not a file name.
// NOTE.TXT must stay out of the list, while "../" is offered after the matching files.
TEST_F(LoadCommand, TheProposedMaskListsTheProgramFilesToPickFrom) {
  MakeFile("ALFA.KVR", ProgramText(1, 0));
  MakeFile("BETA.KVR", ProgramText(2, 0));
  MakeFile("NOTE.TXT", "x");
  KeyScript script;
  script.Type("FL").Enter();
  script.Then([] {
    EXPECT_TRUE(RowReads(20, 7, " *.KVR "));  // the search name as the list box title
    EXPECT_TRUE(RowReads(4, 9, "    ALFA.KVR     BETA.KVR          ../"));
    EXPECT_EQ(StatusText, "ESC: exit");
  });
  // The cursor starts on ALFA.KVR, so one step right picks BETA.KVR. The two files differ in
  // Machine.A, 1 against 2, which tells which one was really loaded.
  script.Ext(kScanRight).Enter();
  RunScript(script);
  EXPECT_EQ(Machine.A, 2);
  EXPECT_EQ(CurrentFileName, "BETA");
  EXPECT_EQ(CurrentMenu, MenuId::Main);
}

// A typed extension is used as it stands, with no .KVR added. It also stays in the current name,
// unlike .KVR, which is dropped.
TEST_F(LoadCommand, AFileWithAnotherExtensionKeepsItInTheCurrentName) {
  MakeFile("PROG.TXT", ProgramText(3, 0));
  KeyScript script;
  script.Type("FL").Type("prog.txt").Enter();
  RunScript(script);
  EXPECT_EQ(Machine.A, 3);
  EXPECT_EQ(CurrentFileName, "PROG.TXT");
}

// Each case runs the whole program once: open Load, cause the error, check the box, close it,
// check the prompt, leave. A file that could not be opened leaves its typed name in capitals at
// the prompt; a failed directory change leaves the proposed mask.
TEST_F(LoadCommand, ErrorsShowTheirMessageAndReturnToThePrompt) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> setUp;
    // A function rather than a text, because the cut-short list is reached by moving through the
    // picker and not by typing a name.
    std::function<void(KeyScript&)> keys;  // after "F" "L"
    const char* title;
    const char* line2;
    const char* line3;
    bool alarm;
    const char* promptAfter;  // the prompt's text after ESC
  };
  // The pointer is captured by value because the returned function runs long after this call has
  // ended. It stays valid since the texts passed in are string literals.
  const auto typed = [](const char* text) {
    return [text](KeyScript& s) { s.Type(text).Enter(); };
  };
  const Case cases[] = {
      {"file not found", [](const fs::path&) {}, typed("nosuch"), " FEJL ", "Fil findes ikke",
       " Tryk på ESC ", true, "NOSUCH"},
      {"path not found", [](const fs::path&) {}, typed("nodir/x"), " FEJL ",
       "Katalogsti findes ikke", " Tryk på ESC ", true, "NODIR/X"},
      {"a directory opened as a file",
       [](const fs::path& d) { fs::create_directory(d / "DIR.KVR"); }, typed("dir"), " FEJL ",
       "Fejl i filnavn", " Tryk på ESC ", true, "DIR"},
      {"a missing directory to enter", [](const fs::path&) {}, typed("nosuch/"), " FEJL ",
       "Kan ikke finde directory", " Tryk på ESC ", true, "*.KVR"},
      {"the mark of a list cut short",
       [](const fs::path& d) {
         // Gives F1000.KVR to F1126.KVR. Starting at 1000 keeps the names equally long, so their
         // order by name is also their order by number.
         for (int i = 0; i < 127; ++i) {
           std::ofstream(d / ("F" + std::to_string(1000 + i) + ".KVR")) << "x";
         }
       },
       [](KeyScript& s) {
         // Enter opens the list with the proposed mask; the paging and the arrows then walk to the
         // mark at its end. Picking the mark is treated as picking a file of that name, hence "Fil
         // findes ikke".
         s.Enter().Ext(kScanPgDn).Ext(kScanPgDn).Ext(kScanPgDn);
         for (int i = 0; i < 9; ++i) s.Ext(kScanDown);
         s.Ext(kScanRight).Enter();  // entry 127: ">>>>>>"
       },
       " FEJL ", "Fil findes ikke", " Tryk på ESC ", true, "*.KVR"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A directory for each case keeps the 127 files and DIR.KVR out of the other cases' way.
    const fs::path d = dir_ / ("case" + std::to_string(n++));
    fs::create_directory(d);
    fs::current_path(d);
    c.setUp(d);
    KeyScript script;
    script.Type("FL");
    c.keys(script);
    script.Then([&] {
      EXPECT_TRUE(RowHolds(9, c.title)) << c.what;
      EXPECT_TRUE(RowHolds(10, Utf8FromCp865(Cp(c.line2)))) << c.what;
      EXPECT_TRUE(RowHolds(11, c.line3)) << c.what;
      EXPECT_EQ(CellColour(8, 10),
                ColourText(c.alarm ? CurrentPalette.AlertBox : CurrentPalette.DialogBox))
          << c.what;
    });
    // The letter and Enter have to be swallowed by the open box.
    script.Type("x").Enter().Esc();  // only ESC closes the box
    script.Then([&] {
      EXPECT_EQ(PromptText(), c.promptAfter) << c.what << "\n" << DumpScreen();
      EXPECT_EQ(StatusText, "ESC: exit Load") << c.what;
      EXPECT_TRUE(RowReads(1, 10, std::string(23, ' ') + "║")) << c.what;  // box repaired
    });
    // The box took the first ESC; this one leaves the prompt, and the command ends in the File
    // menu, not the main menu.
    script.Esc();
    RunScript(script);
    EXPECT_EQ(CurrentMenu, MenuId::File) << c.what;
    EXPECT_EQ(StatusText, "ESC: retur til hovedmenu") << c.what;
    // An error must not move the program, not even after a try to enter a directory.
    EXPECT_EQ(fs::current_path(), d) << c.what;
  }
}

// The cases can share one directory here, as a failed load or directory change leaves nothing
// behind for the next.
TEST_F(LoadCommand, ErrorsInEnglish) {
  const InEnglish english;
  struct Case {
    const char* what;
    const char* typed;
    const char* line2;
    const char* line3;
  };
  fs::create_directory(dir_ / "DIR.KVR");
  std::string bad = ProgramText(5, 0, {1});
  // The replacement is 13 characters long like the part it overwrites, so the rest of the file
  // keeps its place and just the start of the heading is spoiled.
  bad.replace(0, 13, "KVIRO decimal");
  MakeFile("BAD.KVR", bad);
  const Case cases[] = {
      {"file not found", "nosuch", "File not found", " Press ESC "},
      {"path not found", "nodir/x", "Path not found", " Press ESC "},
      {"a directory opened as a file", "dir", "Bad file name", " Press ESC "},
      {"a missing directory to enter", "nosuch/", "Cannot find directory", " Press ESC "},
      {"a bad file", "bad", "Unusable data or", "error reading file"},
  };
  for (const Case& c : cases) {
    KeyScript script;
    script.Type("FL")
        .Then([] {
          EXPECT_TRUE(RowHolds(5, "─ Load file name: ─"));
          EXPECT_EQ(StatusText, "ESC: exit Load");
        })
        .Type(c.typed)
        .Enter()
        .Then([&] {
          EXPECT_TRUE(RowHolds(9, "═ ERROR ═")) << c.what;
          EXPECT_TRUE(RowHolds(10, c.line2)) << c.what;
          EXPECT_TRUE(RowHolds(11, c.line3)) << c.what;
          EXPECT_EQ(CellColour(8, 10), ColourText(CurrentPalette.AlertBox)) << c.what;
        })
        .Esc()
        .Esc();
    RunScript(script);
    EXPECT_EQ(StatusText, "ESC: back to main menu") << c.what;
  }
}

// Unlike a file that cannot be opened, one with unusable contents ends the command: ESC leads to
// the File menu and not back to the prompt. The file's 5 and 1 must not have reached the machine,
// and the current name stays empty.
TEST_F(LoadCommand, ABadFileEndsTheCommandWithTheMachineUnchanged) {
  std::string text = ProgramText(5, 0, {1});
  text.replace(0, 13, "KVIRO decimal");
  MakeFile("BAD.KVR", text);
  KeyScript script;
  script.Type("FL").Type("bad").Enter();
  script.Then([] {
    EXPECT_TRUE(RowHolds(9, " FEJL "));
    EXPECT_TRUE(RowHolds(10, "Data ikke brugbare eller"));
    EXPECT_TRUE(RowHolds(11, "Fejl under læsning"));
    EXPECT_TRUE(RowHolds(12, " Tryk på ESC "));
    EXPECT_EQ(CellColour(8, 10), ColourText(CurrentPalette.AlertBox));
  });
  script.Esc();
  RunScript(script);
  EXPECT_EQ(Machine.A, 0);
  EXPECT_EQ(Machine.memory[0], 0);
  EXPECT_EQ(CurrentFileName, "");
  EXPECT_EQ(CurrentMenu, MenuId::File);
  EXPECT_EQ(StatusText, "ESC: retur til hovedmenu");
  EXPECT_TRUE(RowReads(1, 6, std::string(23, ' ') + "║"));  // no prompt box left
}

// The script ends while the prompt is still open, so the checks after RunScript see the prompt as
// the directory change left it.
TEST_F(LoadCommand, DirectoryChangesComeBackToThePromptWithTheProposedMask) {
  struct Case {
    const char* what;
    const char* typed;
    const char* from;  // below the test directory
    const char* to;    // below the test directory
  };
  const Case cases[] = {
      {"a name ending in /", "sub/", "", "sub"},
      {"a name ending in \\", "SUB\\", "", "sub"},
      {"a path", "sub/deeper/", "", "sub/deeper"},
      {"the parent", "../", "sub", ""},
      {"the parent typed with \\", "..\\", "sub/deeper", "sub"},
  };
  fs::create_directories(dir_ / "sub" / "deeper");
  for (const Case& c : cases) {
    fs::current_path(dir_ / c.from);
    KeyScript script;
    // Without this failed load the prompt would hold "*.KVR" all along, and the check below could
    // not show that a directory change brings the proposal back.
    script.Type("FL").Type("x").Enter();  // "Fil findes ikke": LoadName becomes X
    script.Esc().Type(c.typed).Enter();
    RunScript(script);
    // An empty c.to leaves a slash at the end of the joined path, which current_path() does not
    // have. The substr below cuts it: "/tmp/a/" has its last other character at index 5, so 6
    // characters are kept, "/tmp/a".
    const fs::path want = fs::path(dir_ / c.to).lexically_normal();
    EXPECT_EQ(fs::current_path(),
              fs::path(want.string().substr(0, want.string().find_last_not_of('/') + 1)))
        << c.what;
    EXPECT_EQ(fs::path(CurrentDirectory), fs::current_path()) << c.what;
    EXPECT_EQ(PromptText(), "*.KVR") << c.what;
    EXPECT_EQ(StatusText, "ESC: exit Load") << c.what;
    EXPECT_TRUE(RowHolds(4, fs::current_path().string())) << c.what;  // the information line
  }
}

// The root offers no "../", so an empty match has nothing to list and gives a message instead. It
// is no error: the box has the dialog colours, and the mask stays at the prompt in capitals.
TEST_F(LoadCommand, ASlashAloneGoesToTheRootWhereAnEmptyMatchGivesNoFiles) {
  KeyScript script;
  script.Type("FL").Type("/").Enter();
  script.Then([] {
    EXPECT_EQ(CurrentDirectory, "/");
    EXPECT_EQ(PromptText(), "*.KVR");
  });
  script.Type("*.qqqzz").Enter();
  script.Then([] {
    EXPECT_TRUE(RowHolds(10, "Ingen filer"));
    EXPECT_TRUE(RowHolds(11, " Tryk på ESC "));
    EXPECT_EQ(CellColour(8, 10), ColourText(CurrentPalette.DialogBox));  // no alarm
  });
  script.Esc();
  RunScript(script);
  EXPECT_EQ(fs::current_path(), fs::path("/"));
  EXPECT_EQ(PromptText(), "*.QQQZZ");
  EXPECT_EQ(StatusText, "ESC: exit Load");
}

// Below the root the list is never quite empty: with no matching file it still holds "../", and
// Enter on it moves up one directory.
TEST_F(LoadCommand, AnEmptyMatchInASubdirectoryListsTheParentToPick) {
  fs::create_directory(dir_ / "sub");
  fs::current_path(dir_ / "sub");
  KeyScript script;
  script.Type("FL").Enter();
  script.Then([] { EXPECT_TRUE(RowReads(4, 9, "         ../  ")); });
  script.Enter();
  RunScript(script);
  EXPECT_EQ(fs::current_path(), dir_);
  EXPECT_EQ(CurrentDirectory, dir_.string());
  EXPECT_EQ(PromptText(), "*.KVR");
  EXPECT_TRUE(RowReads(1, 9, std::string(23, ' ') + "║"));  // the list box is gone
}

// ESC goes back one step, to the prompt, and not out of the command. The typed mask stays instead
// of the proposal, and Machine.A would be 1 had ALFA.KVR been loaded.
TEST_F(LoadCommand, EscInTheListReturnsToThePromptWithTheMaskKept) {
  MakeFile("ALFA.KVR", ProgramText(1, 0));
  KeyScript script;
  script.Type("FL").Type("*.*").Enter().Esc();
  RunScript(script);
  EXPECT_EQ(PromptText(), "*.*");
  EXPECT_EQ(StatusText, "ESC: exit Load");
  EXPECT_EQ(Machine.A, 0);
  EXPECT_TRUE(RowReads(1, 9, std::string(23, ' ') + "║"));
}

// The picked entry is joined to the directory part of the mask, so PROG.KVR is opened in sub
// without the program moving there. The current name keeps neither the directory nor .KVR.
TEST_F(LoadCommand, AMaskWithADirectoryPartOpensThePickedEntryThere) {
  fs::create_directory(dir_ / "sub");
  MakeFile("sub/PROG.KVR", ProgramText(77, 0));
  KeyScript script;
  script.Type("FL").Type("sub/*.kvr").Enter();
  script.Then([] { EXPECT_TRUE(RowHolds(7, " SUB/*.KVR ")); });
  script.Enter();
  RunScript(script);
  EXPECT_EQ(Machine.A, 77);
  EXPECT_EQ(CurrentFileName, "PROG");
  EXPECT_EQ(fs::current_path(), dir_);
}

// "../" is joined to "deeper/" before it is entered. Were the directory part lost, the program
// would end in the test directory, one level above sub.
TEST_F(LoadCommand, ThePickedParentBehindADirectoryPartEntersThatPath) {
  fs::create_directories(dir_ / "sub" / "deeper");
  fs::current_path(dir_ / "sub");
  KeyScript script;
  script.Type("FL").Type("deeper/*.kvr").Enter().Enter();  // the only entry: "../"
  RunScript(script);
  EXPECT_EQ(fs::current_path(), dir_ / "sub");  // deeper/.. is where we were
  EXPECT_EQ(PromptText(), "*.KVR");
}

// Both ways out must leave the same state: File menu, its status text, the screen under the prompt
// repaired and the normal colours remembered.
TEST_F(LoadCommand, EscOrAnEmptyNameAtThePromptEndsTheCommand) {
  for (bool useEsc : {true, false}) {
    KeyScript script;
    script.Type("FL");
    if (useEsc) {
      script.Type("abc").Esc();
    } else {
      // The letter replaces the whole proposal, so a single Backspace is enough to empty the
      // prompt before Enter.
      script.Type("a").Key(kKeyBackspace).Enter();
    }
    RunScript(script);
    EXPECT_EQ(CurrentMenu, MenuId::File) << useEsc;
    EXPECT_EQ(StatusText, "ESC: retur til hovedmenu") << useEsc;
    EXPECT_TRUE(RowReads(1, 6, std::string(23, ' ') + "║")) << useEsc;
    EXPECT_EQ(RememberedColours, CurrentPalette.Normal) << useEsc;
  }
}

}  // namespace
}  // namespace kviro::test
