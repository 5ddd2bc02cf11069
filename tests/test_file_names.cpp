// Program files named as the POSIX file system allows: a colon as an ordinary character of a
// name, and picked names longer than the 55 characters of a list entry.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/machine_state.h"
#include "harness.h"
#include "workbench/files/current_file.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

// A fresh temporary directory made current for the test, removed afterwards.
class FileNames : public ScratchDirectoryTest {};

TEST_F(FileNames, SaveAndLoadKeepAColonInTheCurrentName) {
  KeyScript script;
  script.Then([] { Machine.A = 12; });
  script.Type("fs").Type("a:prog").Enter();
  script.Then([&] {
    EXPECT_EQ(FileContents(dir_ / "A:PROG.KVR").substr(0, 19), "KVIRO DECIMAL\r\n12 0");
    EXPECT_EQ(CurrentFileName, "A:PROG");
    EXPECT_TRUE(RowReads(1, 4, dir_.string() + "/A:PROG.KVR "));
    CurrentFileName.clear();
    Machine.A = 0;
  });
  // Picked from the list of a mask that begins with the same letter and colon.
  script.Type("l").Type("a:*").Enter().Enter();
  RunScript(script);
  EXPECT_EQ(Machine.A, 12);
  EXPECT_EQ(CurrentFileName, "A:PROG");
  EXPECT_EQ(CurrentMenu, MenuId::Main);
}

TEST_F(FileNames, LongNamesPickedFromTheListAreOpenedInFull) {
  const std::string longName(60, 'L');                                   // longer than a list entry
  const std::string deep = "PROGRAMS-OF-THE-SECOND-WEEK-OF-THE-COURSE";  // 41 characters
  const std::string task = "OPGAVE-NUMMER-1.KVR";  // behind deep/, 61 characters in all
  fs::create_directory(dir_ / deep);
  MakeFile(longName + ".KVR", ProgramText(61, 0));
  MakeFile(deep + "/" + task, ProgramText(62, 0));
  struct Case {
    const char* what;
    std::string typed;  // after "F" "L"; Enter then picks the first entry of the list
    int a;              // the accumulator loaded
    std::string current;
  };
  const Case cases[] = {
      // A base longer than 8 characters keeps its ".KVR": without it the name leads elsewhere.
      {"a long name", "l*", 61, longName + ".KVR"},
      {"a name behind a long directory part", deep + "/o*", 62, "OPGAVE-NUMMER-1.KVR"},
  };
  for (const Case& c : cases) {
    Machine.A = 0;
    KeyScript script;
    script.Type("FL").Type(c.typed).Enter().Enter();
    RunScript(script);
    EXPECT_EQ(Machine.A, c.a) << c.what << "\n" << DumpScreen();
    EXPECT_EQ(CurrentFileName, c.current) << c.what;
  }
}

// A typed name of more than 8 characters gets no default extension; one that names nothing is
// tried with ".KVR", and the loaded program is saved back to that file.
TEST_F(FileNames, ALongTypedNameIsLoadedWithTheProgramExtension) {
  MakeFile("factorial.KVR", ProgramText(5, 0));
  MakeFile("LONGNAME1", ProgramText(6, 0));  // a file of the typed name itself comes first
  MakeFile("LONGNAME1.KVR", ProgramText(7, 0));
  struct Case {
    const char* typed;
    int a;
    std::string current;
  };
  const Case cases[] = {{"factorial", 5, "FACTORIAL.KVR"}, {"longname1", 6, "LONGNAME1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Machine.A = 0;
    KeyScript script;
    script.Type("FL").Type(c.typed).Enter();
    RunScript(script);
    EXPECT_EQ(Machine.A, c.a) << DumpScreen();
    EXPECT_EQ(CurrentFileName, c.current);
  }
  bool asked = false;
  KeyScript save;
  save.Type("FL").Type("factorial").Enter();
  save.Then([] { Machine.A = 9; });
  save.Type("fs").Enter().Then(
      [&] { asked = ScreenRow(10).find("Filen eksisterer allerede") != std::string::npos; });
  save.Type("j");
  RunScript(save);
  EXPECT_TRUE(asked) << DumpScreen();
  EXPECT_EQ(FileContents(dir_ / "factorial.KVR").substr(0, 20), "KVIRO DECIMAL\r\n9 0\r\n");
}

TEST_F(FileNames, AnOpenErrorOfAPickedEntryRemovesTheListBox) {
  ASSERT_EQ(mkfifo("FIFO.KVR", 0644), 0);  // not a plain file: "Fejl i filnavn"
  ScreenSnapshot before;
  KeyScript script;
  script.Type("F").Then([&] { before = Snapshot(); });
  script.Type("L").Type("fi*").Enter().Enter();
  script.Then([] { EXPECT_TRUE(RowHolds(10, "Fejl i filnavn")); });
  script.Esc();
  script.Then([] {
    EXPECT_EQ(PromptText(), "FI*");
    EXPECT_EQ(StatusText, "ESC: exit Load");
    EXPECT_TRUE(RowReads(1, 9, std::string(23, ' ') + "║")) << "the list box is gone";
  });
  script.Esc();
  RunScript(script);
  EXPECT_TRUE(SameScreen(before, Snapshot()));
}

}  // namespace
}  // namespace kviro::test
