// The Save command, run through the FILE menu from start-up in a temporary current directory.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "harness.h"
#include "in_english.h"
#include "platform/cp865.h"
#include "workbench/files/current_file.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

// The names in a directory, sorted; the printer's file, which start-up may open in the current
// directory, is left out.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != "KVIRO.PRN") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Puts a recognisable program into the machine and onto the panels.
void FillMachine() {
  Machine.A = -42;
  Machine.P = 17;
  Machine.memory[0] = 850;
  Machine.memory[1] = 950;
  Machine.memory[2] = 100;
  Machine.memory[99] = -9999;
  DrawAccumulatorBox();
  DrawProgramCounterBox();
  for (int i = 0; i < kMemoryCells; ++i) RedrawItem(i);
}

// What the writer gives for the machine of FillMachine.
std::string FilledFileText() {
  std::string t = "KVIRO DECIMAL\r\n-42 17\r\n";
  for (int i = 0; i < kMemoryCells; ++i) {
    const int v = i == 0 ? 850 : i == 1 ? 950 : i == 2 ? 100 : i == 99 ? -9999 : 0;
    t += std::to_string(i) + " " + std::to_string(v) + "\r\n";
  }
  return t;
}

// One row of the message box (screen columns 6..39) as drawn with a text centred in it.
std::string MessageRow(int boxRow, const std::string& text) {
  std::string row;
  if (boxRow == 1) {
    row = " \xC9" + std::string(30, '\xCD') + "\xBB ";
  } else if (boxRow == 4) {
    row = " \xC8" + std::string(30, '\xCD') + "\xBC ";
  } else {
    row = " \xBA" + std::string(30, ' ') + "\xBA ";
  }
  const std::string cp = Cp(text);
  if (!cp.empty()) row.replace((33 - cp.size()) / 2 + 1, cp.size(), cp);
  return Utf8FromCp865(row);
}

// Expects the message box to show the four texts.
void ExpectMessageBox(const std::string& l1, const std::string& l2, const std::string& l3,
                      const std::string& l4) {
  EXPECT_TRUE(RowReads(6, 9, MessageRow(1, l1)));
  EXPECT_TRUE(RowReads(6, 10, MessageRow(2, l2)));
  EXPECT_TRUE(RowReads(6, 11, MessageRow(3, l3)));
  EXPECT_TRUE(RowReads(6, 12, MessageRow(4, l4)));
}

// The prompt's field as it shows a text (columns 6..40 of row 6).
std::string Field(const std::string& text) {
  return text + std::string(35 - text.size(), ' ');
}

// Expects the command to have ended in the FILE menu with the prompt box gone.
void ExpectBackInFileMenu() {
  EXPECT_TRUE(RowReads(1, 24, "ESC: retur til hovedmenu"));
  EXPECT_TRUE(RowReads(25, 5, Utf8FromCp865(std::string(18, '\xCD'))));
  EXPECT_EQ(RememberedColours, CurrentPalette.Normal);
}

// A temporary directory, current while the test runs, with an empty subdirectory "sub".
class SaveCommand : public ScratchDirectoryTest {
 protected:
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    fs::create_directory(dir_ / "sub");
  }
  // Clears the directory again between the cases of a table (keeping "sub", emptied).
  void Empty() {
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    fs::create_directory(dir_ / "sub");
  }
  // Starts Save from the main menu with the machine filled.
  static KeyScript StartSave() {
    KeyScript s;
    s.Then(FillMachine).Type("fs");
    return s;
  }
};

TEST_F(SaveCommand, TypedNamesGiveFilesAndCurrentNames) {
  struct Case {
    const char* typed;        // UTF-8
    std::string written;      // the path written, relative to the directory (system form)
    std::string currentName;  // CurrentFileName afterwards, UTF-8
    std::string infoName;     // what the information line shows behind the directory
  };
  const std::vector<Case> cases = {
      {"test", "TEST.KVR", "TEST", "TEST.KVR"},
      {"prog.txt", "PROG.TXT", "PROG.TXT", "PROG.TXT"},
      {"sub/prog", "sub/PROG.KVR", "PROG", "PROG.KVR"},
      {"SUB\\prog", "sub/PROG.KVR", "PROG", "PROG.KVR"},
      {"abcdefghij", "ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ"},
      {"prog.kvr", "PROG.KVR", "PROG", "PROG.KVR"},
  };
  for (const Case& c : cases) {
    Empty();
    KeyScript script = StartSave();
    script.Then([] {
      EXPECT_TRUE(RowReads(37, 1, " SAVE "));
      EXPECT_TRUE(RowReads(1, 24, "ESC: exit Save"));
      EXPECT_TRUE(RowReads(16, 5, " Save filnavn: "));
      EXPECT_TRUE(RowReads(6, 6, Field("")));
    });
    script.Type(c.typed).Enter();
    RunScript(script);
    EXPECT_EQ(FileContents(dir_ / c.written), FilledFileText()) << c.typed;
    EXPECT_EQ(Utf8FromCp865(CurrentFileName), c.currentName) << c.typed;
    EXPECT_TRUE(RowReads(1, 4, dir_.string() + "/" + c.infoName + "   ")) << c.typed;
    ExpectBackInFileMenu();
    std::vector<std::string> expected = {"sub", fs::path(c.written).begin()->string()};
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(Names(dir_), expected) << c.typed << ": nothing else is left behind";
  }
}

TEST_F(SaveCommand, ProposesTheCurrentNameAndEnterOnNothingWritesNothing) {
  KeyScript script = StartSave();
  script.Enter();  // the empty proposal after start-up
  script.Then(ExpectBackInFileMenu);
  script.Type("s").Type("mine").Enter();
  script.Type("s").Then([] { EXPECT_TRUE(RowReads(6, 6, Field("MINE"))); });
  script.Esc();
  RunScript(script);
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"MINE.KVR", "sub"}));
  EXPECT_EQ(CurrentFileName, "MINE");
  ExpectBackInFileMenu();
}

TEST_F(SaveCommand, OverwriteQuestion) {
  struct Case {
    const char* what;
    KeyScript answer;
    bool overwritten;
    uint64_t bells;  // the question's own beep included
  };
  const std::vector<Case> cases = {
      {"n, then ESC",
       KeyScript()
           .Type("n")
           .Then([] {
             EXPECT_TRUE(RowReads(6, 6, Field("TEST")));
             EXPECT_TRUE(RowReads(1, 24, "ESC: exit Save"));
           })
           .Esc(),
       false, 1},
      {"N, then ESC", KeyScript().Type("N").Esc(), false, 1},
      {"j", KeyScript().Type("j"), true, 1},
      {"Y after wrong keys", KeyScript().Ext(kScanUp).Type("x").Enter().Key(kKeyEsc).Type("Y"),
       true, 5},
  };
  for (const Case& c : cases) {
    Empty();
    std::ofstream("test.kvr", std::ios::binary) << "old\r\n";
    KeyScript script = StartSave();
    script.Type("test").Enter().Then(
        [] { ExpectMessageBox("", "Filen eksisterer allerede", " overskrives (j/n)? ", ""); });
    script.steps.insert(script.steps.end(), c.answer.steps.begin(), c.answer.steps.end());
    RunScript(script);
    EXPECT_EQ(FileContents("test.kvr"), c.overwritten ? FilledFileText() : "old\r\n") << c.what;
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"sub", "test.kvr"}))
        << c.what << ": the file of another case is replaced, not doubled";
    EXPECT_EQ(CurrentFileName, "TEST") << c.what;
    EXPECT_EQ(Console.bellCount, c.bells) << c.what;
    ExpectBackInFileMenu();
  }
}

TEST_F(SaveCommand, EnglishWritesTheSameFileAsDanish) {
  RunScript(StartSave().Type("dansk").Enter());
  {
    const InEnglish english;
    KeyScript script = StartSave();
    script.Then([] {
      EXPECT_TRUE(RowReads(37, 1, " SAVE "));
      EXPECT_TRUE(RowReads(1, 24, "ESC: exit Save"));
      EXPECT_TRUE(RowReads(15, 5, " Save file name: "));
    });
    script.Type("english").Enter();
    RunScript(script);
    EXPECT_TRUE(RowReads(1, 24, "ESC: back to main menu"));
  }
  EXPECT_EQ(FileContents("DANSK.KVR"), FilledFileText());
  EXPECT_EQ(FileContents("ENGLISH.KVR"), FileContents("DANSK.KVR"));
}

TEST_F(SaveCommand, OverwriteQuestionInEnglish) {
  const InEnglish english;
  struct Case {
    const char* answer;
    bool overwritten;
  };
  for (const Case& c : {Case{"y", true}, Case{"n", false}}) {
    Empty();
    std::ofstream("test.kvr", std::ios::binary) << "old\r\n";
    KeyScript script = StartSave();
    script.Type("test").Enter().Then(
        [] { ExpectMessageBox("", "The file already exists", " Overwrite (y/n)? ", ""); });
    script.Type(c.answer);
    RunScript(script);
    EXPECT_EQ(FileContents("test.kvr"), c.overwritten ? FilledFileText() : "old\r\n") << c.answer;
  }
}

TEST_F(SaveCommand, ErrorBoxesInEnglish) {
  const InEnglish english;
  KeyScript script = StartSave();
  script.Type("nowhere/prog").Enter().Then([] {
    ExpectMessageBox(" ERROR ", "Cannot write to file", " Press ESC ", "");
  });
  script.Esc().Then([] { EXPECT_TRUE(RowReads(1, 24, "ESC: exit Save")); });
  script.Esc();
  RunScript(script);
}

TEST_F(SaveCommand, NamesThatCannotBeCreatedBringThePromptBack) {
  struct Case {
    const char* typed;
    std::string shown;  // the prompt afterwards
    bool asksFirst;     // an entry of that name exists
  };
  fs::create_directory(dir_ / "data.kvr");
  const std::vector<Case> cases = {
      {"nowhere/prog", "NOWHERE/PROG", false},
      {"data", "DATA", true},
      {"sub/", "SUB/", false},  // a directory, not a file name
      {"sub\\", "SUB\\", false},
  };
  for (const Case& c : cases) {
    KeyScript script = StartSave();
    script.Type(c.typed).Enter();
    if (c.asksFirst) script.Type("j");
    script.Then(
        [] { ExpectMessageBox(" FEJL ", "Fejl ved skrivning på fil", " Tryk på ESC ", ""); });
    script.Type("x").Enter().Esc().Then([&c] {
      EXPECT_TRUE(RowReads(6, 6, Field(c.shown)));
      EXPECT_TRUE(RowReads(1, 24, "ESC: exit Save"));
    });
    script.Esc();
    RunScript(script);
    EXPECT_EQ(Utf8FromCp865(CurrentFileName), c.shown) << c.typed;
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"data.kvr", "sub"})) << c.typed;
    EXPECT_TRUE(fs::is_empty(dir_ / "sub")) << c.typed;
    ExpectBackInFileMenu();
  }
}

// A file size limit makes the writing fail after the file was created: the old file must be
// left byte for byte as it was.
class SaveWithSizeLimit : public SaveCommand {
 protected:
  void SetUp() override {
    SaveCommand::SetUp();
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit_), 0);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
  }
  void TearDown() override {
    setrlimit(RLIMIT_FSIZE, &oldLimit_);
    signal(SIGXFSZ, oldHandler_);
    SaveCommand::TearDown();
  }
  static void LimitFileSize() {
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  rlimit oldLimit_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

TEST_F(SaveWithSizeLimit, WriteErrorInEnglish) {
  const InEnglish english;
  std::ofstream("test.kvr", std::ios::binary) << "old\r\n";
  KeyScript script = StartSave();
  script.Type("test").Enter().Then(LimitFileSize).Type("y").Then([] {
    ExpectMessageBox(" ERROR ", "Error while writing to file ", "", " Press ESC ");
  });
  script.Esc();
  RunScript(script);
  EXPECT_EQ(FileContents("test.kvr"), "old\r\n");
}

TEST_F(SaveWithSizeLimit, WriteErrorLeavesTheOldFileAsItWas) {
  const std::string old = "KVIRO DECIMAL\r\n1 2\r\nthe old contents, kept\r\n";
  std::ofstream("Test.Kvr", std::ios::binary) << old;
  fs::permissions("Test.Kvr", fs::perms(0640));
  KeyScript script = StartSave();
  script.Type("test").Enter().Then(LimitFileSize).Type("j").Then([] {
    ExpectMessageBox(" FEJL ", "Fejl under skrivning på fil ", "", " Tryk på ESC ");
  });
  script.Esc();
  RunScript(script);
  EXPECT_EQ(FileContents("Test.Kvr"), old);
  EXPECT_EQ(fs::status("Test.Kvr").permissions(), fs::perms(0640));
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"Test.Kvr", "sub"})) << "no temporary file left";
  EXPECT_EQ(CurrentFileName, "TEST");
  EXPECT_TRUE(RowReads(1, 4, dir_.string() + "/TEST.KVR   "));
  ExpectBackInFileMenu();
}

}  // namespace
}  // namespace kviro::test
