// The file layer: case-insensitive resolution, masks, directory search, opening result codes,
// the safe replacement of written files, and the path split.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/path_names.h"
#include "harness.h"
#include "platform/cp865.h"
#include "platform/file_system.h"

namespace kviro::test {
namespace {

// A temporary directory tree, current while the test runs:
//   Sub/ (with prog.kvr and Deep/), test.kvr, Mixed.Kvr, readme.txt, .hidden, noext, lock.kvr
//   (mode 0444), adir.kvr/ (a directory with a file's name)
class FileTree : public ::testing::Test {
 protected:
  // The old current directory is noted before the chdir, because TearDown has to return to it.
  // Everything after the chdir uses relative names, so the entries land inside the new tree.
  void SetUp() override {
    // mkdtemp overwrites the six X's with the name it picked, so this has to be a writable array
    // and not a pointer to a literal.
    char templ[] = "/tmp/kviro-fs-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    root_ = templ;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    ASSERT_EQ(chdir(root_.c_str()), 0);
    mkdir("Sub", 0755);
    mkdir("Sub/Deep", 0755);
    // Matches "*.KVR" like a program file does, so searching has to list it as a directory while
    // opening and creating have to refuse it.
    mkdir("adir.kvr", 0755);
    Write("Sub/prog.kvr", "in sub");
    Write("test.kvr", "lower");
    Write("Mixed.Kvr", "mixed");
    Write("readme.txt", "text");
    Write(".hidden", "h");
    Write("noext", "n");
    Write("lock.kvr", "locked");
    // The mode comes after the write, since without root rights a file of mode 0444 could not be
    // opened for writing.
    chmod("lock.kvr", 0444);
  }
  // Leaves the tree before deleting it, so that the process does not keep a removed directory as
  // its current one. The change works from wherever a test went, even "/", because oldCwd_ is
  // absolute.
  void TearDown() override {
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before the next line runs. An existing file is emptied first.
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // root_ is absolute and has no slash at its end; the tests append "/Sub" and the like to it.
  std::string root_, oldCwd_;
};

TEST_F(FileTree, ResolvePathMatchesEachComponentIgnoringCase) {
  struct Case {
    std::string given, resolved;
  };
  // Each component is matched against the directory found so far. From the first one without a
  // match the rest stays as typed: "SUB/DEEP/NEW.KVR" gives "Sub/Deep/NEW.KVR", while
  // "NOPE/TEST.KVR" is unchanged although test.kvr exists at the top. A backslash separates like a
  // slash and comes out as one.
  const std::vector<Case> cases = {
      {"test.kvr", "test.kvr"},
      {"TEST.KVR", "test.kvr"},
      {"MIXED.KVR", "Mixed.Kvr"},
      {"SUB/PROG.KVR", "Sub/prog.kvr"},
      {"sub\\prog.kvr", "Sub/prog.kvr"},
      {"SUB/", "Sub/"},
      {"SUB/DEEP/NEW.KVR", "Sub/Deep/NEW.KVR"},
      {"NOPE/TEST.KVR", "NOPE/TEST.KVR"},
      {"NEW.KVR", "NEW.KVR"},
      {"./SUB/../TEST.KVR", "./Sub/../test.kvr"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.given), c.resolved) << c.given;
  EXPECT_EQ(ResolvePath(root_ + "/SUB/PROG.KVR"), root_ + "/Sub/prog.kvr");
}

TEST_F(FileTree, OpeningGivesTheResultCodes) {
  struct Case {
    std::string name;
    IoResult code;
  };
  // A missing last name is FileNotFound, but a missing directory, or a file used as one, is
  // PathNotFound. "test" is not found because opening adds no extension. The long name has 304
  // characters, more than the 255 bytes Linux file systems commonly allow, and counts as
  // AccessDenied and not as a missing file.
  const std::vector<Case> cases = {
      {"test", IoResult::FileNotFound},
      {"TEST.KVR", IoResult::Ok},
      {"sub/Prog.KVR", IoResult::Ok},
      {"SUB\\PROG.KVR", IoResult::Ok},
      {"SUB/MISSING.KVR", IoResult::FileNotFound},
      {"MISSING/TEST.KVR", IoResult::PathNotFound},
      {"TEST.KVR/X.KVR", IoResult::PathNotFound},
      {"ADIR.KVR", IoResult::AccessDenied},
      {"SUB", IoResult::AccessDenied},
      {std::string(300, 'A') + ".KVR", IoResult::AccessDenied},
      {"", IoResult::AccessDenied},
  };
  for (const Case& c : cases) {
    TextFile file;
    EXPECT_EQ(OpenTextForReading(c.name, file), c.code) << c.name;
    // Runs after failed opens too, so closing has to accept a TextFile that never got a file.
    CloseTextFile(file);
  }
  // Root reads files whatever their mode, so the refusal can only be seen as another user.
  if (geteuid() != 0) {
    chmod("readme.txt", 0);
    TextFile file;
    EXPECT_EQ(OpenTextForReading("README.TXT", file), IoResult::AccessDenied);
  }
}

TEST_F(FileTree, ReadingDeliversEveryByteThenTheEnd) {
  std::string big(200000, 'x');
  // As 7 is odd, the low byte of i * 7 runs through all 256 values before it repeats. At i = 73 it
  // is 511 - 256 = 255, which a signed char would confuse with the end mark -1; at i = 150 it is
  // 1050 - 1024 = 26, the old Ctrl-Z end of text. Both have to arrive as data.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  Write("big.bin", big);
  TextFile file;
  ASSERT_EQ(OpenTextForReading("BIG.BIN", file), IoResult::Ok);
  std::string got;
  for (int c = ReadFileByte(file); c >= 0; c = ReadFileByte(file)) got += static_cast<char>(c);
  // Reading on after the end has to give the end again.
  EXPECT_EQ(ReadFileByte(file), -1);
  CloseTextFile(file);
  // Compared inside EXPECT_TRUE, so a failure does not print two strings of 200000 bytes.
  EXPECT_TRUE(got == big);
}

TEST(MatchMask, StarsAndQuestionMarksIgnoringCase) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  };
  // A final ".*" also matches a name with no dot: "*.*" takes "noext" and "T?ST.*" takes "TEST".
  // Any other extension has to be there, so "*.KVR" refuses "test". A question mark stands for
  // exactly one character, which is why "T?ST.*" refuses "tst.kvr" and "?" refuses "ab".
  const Case cases[] = {
      {"*.KVR", "test.kvr", true},
      {"*.KVR", "TEST.KVRX", false},
      {"*.KVR", "test", false},
      {"*.*", "noext", true},
      {"*.*", ".hidden", true},
      {"*.*", "a.b.c", true},
      {"*", "a.b", true},
      {"T?ST.*", "test.kvr", true},
      {"T?ST.*", "tst.kvr", false},
      {"T?ST.*", "TEST", true},
      {"*A*B*C", "xxAyyBzzC", true},
      {"*A*B*C", "xxAyyBzz", false},
      {"TEST.KVR", "Test.Kvr", true},
      {"", "", true},
      {"a", "", false},
      {"*.TXT", "readme.txt", true},
      {"?", "ab", false},
      {"??", "ab", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchMask(c.mask, c.name), c.matches) << c.mask << " / " << c.name;
  }
  // Many stars against a long name that fails at the end must not take exponential time.
  EXPECT_FALSE(MatchMask(std::string(40, '*') + "B", std::string(5000, 'a')));
}

TEST_F(FileTree, SearchDirectoryListsMatchesSortedIgnoringCase) {
  struct Case {
    std::string search;
    std::vector<std::string> names;
  };
  // The order ignores case: "Mixed.Kvr" comes after "lock.kvr", where plain byte order would put
  // its capital M before every lower-case name. Directories are matched by the same mask as files.
  // A search in a missing directory gives an empty list, just like a mask that fits nothing.
  const std::vector<Case> cases = {
      {"*.KVR", {"adir.kvr", "lock.kvr", "Mixed.Kvr", "test.kvr"}},
      {"*.*",
       {".", "..", ".hidden", "adir.kvr", "lock.kvr", "Mixed.Kvr", "noext", "readme.txt", "Sub",
        "test.kvr"}},
      {"sub/*.*", {".", "..", "Deep", "prog.kvr"}},
      {"SUB\\*.KVR", {"prog.kvr"}},
      {"MISSING/*.*", {}},
      {"*.XYZ", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (const DirectoryEntry& e : SearchDirectory(c.search)) names.push_back(e.name);
    EXPECT_EQ(names, c.names) << c.search;
  }
  for (const DirectoryEntry& e : SearchDirectory("*.*")) {
    const bool dir = e.name == "." || e.name == ".." || e.name == "Sub" || e.name == "adir.kvr";
    EXPECT_EQ(e.isDirectory, dir) << e.name;
  }
}

TEST_F(FileTree, EntryExistsAndChangeDirectoryIgnoreCase) {
  EXPECT_TRUE(EntryExists("TEST.KVR"));
  EXPECT_TRUE(EntryExists("ADIR.KVR"));
  EXPECT_TRUE(EntryExists("SUB"));
  EXPECT_FALSE(EntryExists("NEW.KVR"));
  EXPECT_FALSE(EntryExists(""));

  // These steps build on each other: ".." is taken from Sub/Deep, and PROG.KVR is looked for in
  // Sub, where it exists but is a file. A refused change has to leave the current directory as it
  // was.
  EXPECT_TRUE(ChangeCurrentDirectory("SUB/DEEP"));
  EXPECT_EQ(GetCurrentDirectoryPath(), root_ + "/Sub/Deep");
  EXPECT_TRUE(ChangeCurrentDirectory(".."));
  EXPECT_EQ(GetCurrentDirectoryPath(), root_ + "/Sub");
  EXPECT_FALSE(ChangeCurrentDirectory("PROG.KVR"));
  EXPECT_FALSE(ChangeCurrentDirectory("NOWHERE"));
  EXPECT_EQ(GetCurrentDirectoryPath(), root_ + "/Sub");
  EXPECT_TRUE(ChangeCurrentDirectory("/"));
  EXPECT_EQ(GetCurrentDirectoryPath(), "/");
}

TEST_F(FileTree, DanishLettersReachTheSystemAsUtf8) {
  // The literal is split because a hex escape takes every hex digit that follows, and the b of
  // "ble" is one. The other split literals in these tests that go on with A or B need it for the
  // same reason.
  mkdir(
      "\xc3\xa6"
      "ble",
      0755);  // "æble" in UTF-8
  EXPECT_TRUE(ChangeCurrentDirectory(Cp("æble")));
  EXPECT_EQ(GetCurrentDirectoryPath(), root_ + "/" + Cp("æble"));
  TextFile file;
  ASSERT_EQ(CreateTextForWriting(Cp("FØR.KVR"), file), IoResult::Ok);
  ASSERT_EQ(CommitTextFile(file), IoResult::Ok);
  // FileContents is given the UTF-8 bytes here, which shows the name that reached the disk. Empty
  // text means the file exists with nothing in it, as a missing file reads "<missing>".
  EXPECT_EQ(FileContents("F\xc3\x98R.KVR"), "");
  // The current directory is now the new folder, which holds only this file, so one match is
  // expected and its name has to come back in the program's form.
  const std::vector<DirectoryEntry> found = SearchDirectory("*.KVR");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, Cp("FØR.KVR"));
}

TEST(DecodeUtf8, StrictForms) {
  struct Case {
    const char* what;
    std::string bytes;
    bool valid;
    size_t length;
    char32_t ch;  // when valid
  };
  // For bad input the length tells how many bytes to pass over as one unit. With "\xe6\x97" and
  // then "A" it is 2, so the letter is still read next. With "\xe0\x80\xaf" it is 1, because 80
  // cannot follow E0 and is judged again by itself.
  const std::vector<Case> cases = {
      {"ASCII", "A", true, 1, U'A'},
      {"two bytes", "\xc3\xa6", true, 2, U'\u00e6'},
      {"three bytes", "\xe6\x97\xa5", true, 3, U'\u65e5'},
      {"four bytes", "\xf0\x9f\x98\x80", true, 4, U'\U0001F600'},
      {"the last code", "\xf4\x8f\xbf\xbf", true, 4, U'\U0010FFFF'},
      {"a stray continuation byte", "\x80", false, 1, 0},
      {"Latin-1 before a letter",
       "\xc6"
       "B",
       false, 1, 0},
      {"an overlong slash", "\xc0\xaf", false, 1, 0},
      {"an overlong two-byte lead", "\xc1\xbf", false, 1, 0},
      {"an overlong three-byte form", "\xe0\x80\xaf", false, 1, 0},
      {"an overlong four-byte form", "\xf0\x80\x80\xaf", false, 1, 0},
      {"a surrogate", "\xed\xa0\x80", false, 1, 0},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false, 1, 0},
      {"an F5 lead", "\xf5\x80\x80\x80", false, 1, 0},
      {"cut short after its first continuation", "\xe6\x97", false, 2, 0},
      {"a continuation missing",
       "\xe6\x97"
       "A",
       false, 2, 0},
      {"the last byte before a surrogate's range", "\xed\x9f\xbf", true, 3, U'\ud7ff'},
  };
  for (const Case& c : cases) {
    const Utf8Char d = DecodeUtf8(c.bytes, 0);
    EXPECT_EQ(d.valid, c.valid) << c.what;
    EXPECT_EQ(d.length, c.length) << c.what;
    // The character means nothing for an invalid form, so it is left uncompared there.
    if (c.valid) {
      EXPECT_EQ(static_cast<uint32_t>(d.ch), static_cast<uint32_t>(c.ch)) << c.what;
    }
  }
}

TEST(ProgramName, ExactOnlyWhereEveryCharacterConverts) {
  struct Case {
    const char* what;
    std::string system;
    std::string name;  // UTF-8 of the program's form
    bool exact;
  };
  const std::vector<Case> cases = {
      {"ASCII", "TEST.KVR", "TEST.KVR", true},
      {"Danish letters", "\xc3\xa6\xc3\xb8\xc3\xa5.KVR", "æøå.KVR", true},
      {"a box-drawing character", "\xe2\x95\x91", "║", true},
      {"another script", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.KVR", "???.KVR", false},
      {"Latin-1 keeps the next letter",
       "\xc6"
       "BLE.KVR",
       "?BLE.KVR", false},
      {"an overlong slash",
       "A\xc0\xaf"
       "B.KVR",
       "A??B.KVR", false},
      {"a surrogate", "\xed\xa0\x80.KVR", "???.KVR", false},
      {"cut short at the end", "AB\xe6\x97", "AB?", false},
      {"a line feed", "NL\nX", "NL?X", false},
      {"a bell", "B\aL", "B?L", false},
      {"an escape", "E\x1b", "E?", false},
      {"a delete", "D\x7f", "D?", false},
      {"a C1 control", "C\xc2\x85", "C?", false},
      {"a glyph the code page keeps below 32", "\xe2\x97\x99", "?", false},  // ◙, code 10
  };
  for (const Case& c : cases) {
    const ProgramNameText converted = ProgramName(c.system);
    EXPECT_EQ(converted.name, Cp(c.name)) << c.what;
    EXPECT_EQ(converted.exact, c.exact) << c.what;
    // Only an exact name can be turned back into its system bytes; a question mark no longer tells
    // what it replaced.
    if (c.exact) {
      EXPECT_EQ(SystemPath(converted.name), c.system) << c.what;
    }
  }
}

TEST_F(FileTree, TypedNamesMatchOnlyNamesThatConvertExactly) {
  Write(
      "\xc3\x86"
      "BLE.KVR",
      "ae");  // ÆBLE.KVR
  Write(
      "\xc3\x89"
      ".KVR",
      "e");                                                       // É.KVR
  Write("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.KVR", "japanese");  // 日本語.KVR
  // Here C6 is a single Latin-1 byte and no valid UTF-8, so the program can show this name only as
  // "?BLE.TXT".
  Write(
      "\xc6"
      "BLE.TXT",
      "latin");  // ÆBLE.TXT in Latin-1
  Write(
      "A\xc0\xaf"
      "B.KVR",
      "overlong");
  struct Case {
    std::string typed;     // UTF-8 of the program's form
    std::string resolved;  // the system path it comes to
    bool exists;
  };
  const std::vector<Case> cases = {
      {"æble.kvr",
       "\xc3\x86"
       "BLE.KVR",
       true},  // Danish letters fold
      {"ÆBLE.KVR",
       "\xc3\x86"
       "BLE.KVR",
       true},
      {"é.kvr", "\xc3\xa9.kvr", false},  // é is no Danish letter: a new name
      {"???.KVR", "???.KVR", false},     // stand-ins name nothing
      {"?BLE.TXT", "?BLE.TXT", false},
      {"A??B.KVR", "A??B.KVR", false},
      {"A/B.KVR", "A/B.KVR", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePath(Cp(c.typed)), c.resolved) << c.typed;
    EXPECT_EQ(EntryExists(Cp(c.typed)), c.exists) << c.typed;
  }
  // Every one is listed, each with its own bytes.
  std::vector<std::string> systemNames;
  // Collects the system names, because different files can share one shown name once characters
  // are replaced.
  for (const DirectoryEntry& e : SearchDirectory("*.*")) systemNames.push_back(e.systemName);
  for (const char* name : {"\xc6"
                           "BLE.TXT",
                           "A\xc0\xaf"
                           "B.KVR",
                           "\xc3\x89"
                           ".KVR"}) {
    EXPECT_NE(std::find(systemNames.begin(), systemNames.end(), name), systemNames.end()) << name;
  }
  // A stand-in in a mask is a wildcard, so the mask lists what it stands for.
  const std::vector<DirectoryEntry> found = SearchDirectory("?BLE.TXT");
  ASSERT_EQ(found.size(), 1u);
  TextFile file;
  // Opens by the entry's own bytes. Going through the shown name would fail, as the cases above
  // find no "?BLE.TXT".
  ASSERT_EQ(OpenSystemTextForReading(SystemPathOfEntry("", found[0].systemName), file),
            IoResult::Ok);
  // The first letter of "latin", which proves that the Latin-1 file was the one opened.
  EXPECT_EQ(ReadFileByte(file), 'l');
  CloseTextFile(file);
}

TEST_F(FileTree, WritingReplacesTheFileOfAnyCaseOnlyWhenCommitted) {
  TextFile file;
  // Creating resolves the typed name first, so the write is aimed at the existing test.kvr.
  ASSERT_EQ(CreateTextForWriting("TEST.KVR", file), IoResult::Ok);
  EXPECT_TRUE(WriteTextLine(file, "one"));
  EXPECT_TRUE(WriteTextLine(file, "two"));
  EXPECT_EQ(FileContents("test.kvr"), "lower") << "the old file stays until the commit";
  ASSERT_EQ(CommitTextFile(file), IoResult::Ok);
  // WriteTextLine ends each line with CR LF.
  EXPECT_EQ(FileContents("test.kvr"), "one\r\ntwo\r\n");
  EXPECT_EQ(FileContents("TEST.KVR"), "<missing>") << "no second file beside the old one";

  // A discarded write leaves the old file and no temporary file behind.
  ASSERT_EQ(CreateTextForWriting("mixed.kvr", file), IoResult::Ok);
  WriteTextLine(file, "never");
  DiscardTextFile(file);
  EXPECT_EQ(FileContents("Mixed.Kvr"), "mixed");
  EXPECT_EQ(SearchDirectory(".kviro*").size(), 0u);
}

TEST_F(FileTree, CreatingGivesTheResultCodes) {
  struct Case {
    std::string name;
    IoResult code;
  };
  // No default extension or directory is supplied: "SUB/" has no file name and is refused like the
  // empty name. A directory of the same name is refused when the file is created, before anything
  // is written.
  const std::vector<Case> cases = {
      {"NEW.KVR", IoResult::Ok},
      {"SUB/DEEP/NEW.KVR", IoResult::Ok},
      {"MISSING/NEW.KVR", IoResult::PathNotFound},
      {"TEST.KVR/NEW.KVR", IoResult::PathNotFound},
      {"ADIR.KVR", IoResult::AccessDenied},
      {"SUB/", IoResult::AccessDenied},
      {"", IoResult::AccessDenied},
  };
  for (const Case& c : cases) {
    TextFile file;
    EXPECT_EQ(CreateTextForWriting(c.name, file), c.code) << c.name;
    // Drops the successful ones without a commit, and has to accept a TextFile whose creation
    // failed.
    DiscardTextFile(file);
  }
  // A rename may replace a read-only file wherever the directory is writable, so this checks that
  // the file's own mode is respected, and already at creation. Root is left out because the mode
  // does not bind it.
  if (geteuid() != 0) {
    TextFile file;
    EXPECT_EQ(CreateTextForWriting("LOCK.KVR", file), IoResult::AccessDenied);
    EXPECT_EQ(FileContents("lock.kvr"), "locked");
  }
}

TEST_F(FileTree, ReplacedFileKeepsItsPermissionsAndNewFilesFollowTheUmask) {
  // 0640 differs from the 0644 a new file gets under the common umask 022, so a mode that was not
  // carried over would show.
  chmod("readme.txt", 0640);
  TextFile file;
  ASSERT_EQ(CreateTextForWriting("README.TXT", file), IoResult::Ok);
  ASSERT_EQ(CommitTextFile(file), IoResult::Ok);
  struct stat st;
  ASSERT_EQ(stat("readme.txt", &st), 0);
  // The mask 07777 drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // The umask belongs to the whole process, so it is set for these two calls and then put back.
  // With 022 a new file's 0666 becomes 0644.
  const mode_t old = umask(022);
  ASSERT_EQ(CreateTextForWriting("FRESH.KVR", file), IoResult::Ok);
  ASSERT_EQ(CommitTextFile(file), IoResult::Ok);
  umask(old);
  ASSERT_EQ(stat("FRESH.KVR", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(FileTree, WritingThroughASymbolicLinkReplacesItsTarget) {
  // The link's text is relative to the directory that holds the link, here the top of the tree.
  ASSERT_EQ(symlink("Sub/prog.kvr", "link.kvr"), 0);
  TextFile file;
  ASSERT_EQ(CreateTextForWriting("LINK.KVR", file), IoResult::Ok);
  WriteTextLine(file, "new");
  ASSERT_EQ(CommitTextFile(file), IoResult::Ok);
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report a regular file even where the
  // link had survived.
  ASSERT_EQ(lstat("link.kvr", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(FileContents("Sub/prog.kvr"), "new\r\n");
}

TEST(SplitPath, DirectoryBaseAndExtension) {
  struct Case {
    std::string name, directory, base, extension, current;
  };
  // The extension starts at the first dot after the last separator, so "A.B.C" splits into "A" and
  // ".B.C", and the dot in "SUB.DIR/" does not count. The current name loses the directory, and
  // also .KVR in any case if the base has at most 8 characters. Those are counted after a colon:
  // "A:LONGNAME1" has 9 and keeps .KVR, "LONGNAME1:X" has 1 and loses it.
  const std::vector<Case> cases = {
      {"TEST.KVR", "", "TEST", ".KVR", "TEST"},
      {"PROG.TXT", "", "PROG", ".TXT", "PROG.TXT"},
      {"SUB/PROG.KVR", "SUB/", "PROG", ".KVR", "PROG"},
      {"SUB\\PROG.KVR", "SUB\\", "PROG", ".KVR", "PROG"},
      {"A:PROG.KVR", "", "A:PROG", ".KVR", "A:PROG"},  // a colon is part of the name
      {"SUB/A:PROG.TXT", "SUB/", "A:PROG", ".TXT", "A:PROG.TXT"},
      {"ABCDEFGHIJ", "", "ABCDEFGHIJ", "", "ABCDEFGHIJ"},
      {"LONGNAME123.EXTENSION", "", "LONGNAME123", ".EXTENSION", "LONGNAME123.EXTENSION"},
      {"A.B.C", "", "A", ".B.C", "A.B.C"},
      {"SUB.DIR/TEST", "SUB.DIR/", "TEST", "", "TEST"},
      {"test.kvr", "", "test", ".kvr", "test"},
      {"X.KVRX", "", "X", ".KVRX", "X.KVRX"},
      // A base longer than 8 characters gets no default extension, so it keeps its own.
      {"ABCDEFGH.KVR", "", "ABCDEFGH", ".KVR", "ABCDEFGH"},
      {"factorial.KVR", "", "factorial", ".KVR", "factorial.KVR"},
      {"SUB/countdown.kvr", "SUB/", "countdown", ".kvr", "countdown.kvr"},
      {"A:LONGNAME1.KVR", "", "A:LONGNAME1", ".KVR", "A:LONGNAME1.KVR"},
      {"LONGNAME1:X.KVR", "", "LONGNAME1:X", ".KVR", "LONGNAME1:X"},
      {"/", "/", "", "", ""},
  };
  for (const Case& c : cases) {
    const SplitName s = SplitPath(c.name);
    EXPECT_EQ(s.directory, c.directory) << c.name;
    EXPECT_EQ(s.base, c.base) << c.name;
    EXPECT_EQ(s.extension, c.extension) << c.name;
    EXPECT_EQ(CurrentNameOf(c.name), c.current) << c.name;
  }
}

// How often the commit hook was called, what it saw and what it answers.
int CommitsReported = 0;
std::string ReportedTarget, ReportedBytes;
IoResult CommitAnswer = IoResult::Ok;

// The commit hook of the tests: notes the call and the new bytes, then answers CommitAnswer.
IoResult NoteCommit(const std::string& targetPath, const std::string& newBytesPath) {
  ++CommitsReported;
  ReportedTarget = targetPath;
  // Read during the call, so the copy shows what the file held when the hook was asked. Bytes
  // still waiting in a buffer at that moment would be missing here.
  std::ifstream in(newBytesPath, std::ios::binary);
  ReportedBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return CommitAnswer;
}

TEST_F(FileTree, EveryCommitAsksTheHookOnceWithTheNewBytesAndNoOtherWrite) {
  // Gives one file two names. Renaming a new file over one of them would leave the other with the
  // old text.
  ASSERT_EQ(link("test.kvr", "second-name.kvr"), 0);  // written in place
  struct Case {
    const char* what;
    std::string name;
    std::string target;  // what the hook is told
    bool fails;          // a write error before the commit
    bool commit;
    int reported;
  };
  const std::vector<Case> cases = {
      {"a file replaced", "TEST.KVR", "test.kvr", false, true, 1},
      {"a new file", "NEW.KVR", "NEW.KVR", false, true, 1},
      {"a file of two names, written in place", "SECOND-NAME.KVR", "second-name.kvr", false, true,
       1},
      {"a write given up", "MIXED.KVR", "", false, false, 0},
      {"a failed write", "README.TXT", "", true, true, 0},
      {"a failed write in place", "SECOND-NAME.KVR", "", true, true, 0},
  };
  FileCommitHook = NoteCommit;
  CommitAnswer = IoResult::Ok;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The records are globals, so each case clears them; otherwise a case that reports nothing
    // would still show the call before it.
    CommitsReported = 0;
    ReportedTarget.clear();
    ReportedBytes.clear();
    TextFile file;
    ASSERT_EQ(CreateTextForWriting(c.name, file), IoResult::Ok);
    WriteTextLine(file, "new");
    // Stands in for a write that went wrong, such as on a full disk. The commit then has to return
    // an error and leave the hook unasked.
    if (c.fails) file.failed = true;
    EXPECT_EQ(CommitsReported, 0) << "nothing is reported before the commit";
    if (c.commit) {
      EXPECT_EQ(CommitTextFile(file) == IoResult::Ok, !c.fails);
    } else {
      DiscardTextFile(file);
    }
    EXPECT_EQ(CommitsReported, c.reported);
    if (c.reported) {
      // The hook is told the resolved path and not the typed one: "TEST.KVR" is reported as
      // "test.kvr".
      EXPECT_EQ(ReportedTarget, c.target);
      EXPECT_EQ(ReportedBytes, "new\r\n");
    }
  }
  FileCommitHook = nullptr;
}

TEST_F(FileTree, ACommitTheHookRefusesIsAWriteErrorAndKeepsTheOldFile) {
  ASSERT_EQ(link("test.kvr", "second-name.kvr"), 0);  // written in place
  struct Case {
    const char* what;
    std::string name, path;  // as written, and the file looked at
    std::string before;      // its bytes before; "" for none
  };
  // Every commit here is refused, so the tree stays as SetUp and the link left it, and each case
  // still finds its original bytes.
  const std::vector<Case> cases = {
      {"a file replaced", "MIXED.KVR", "Mixed.Kvr", "mixed"},
      {"a new file", "NEW.KVR", "NEW.KVR", ""},
      {"a file of two names, written in place", "SECOND-NAME.KVR", "second-name.kvr", "lower"},
  };
  FileCommitHook = NoteCommit;
  CommitAnswer = IoResult::WriteFault;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommitsReported = 0;
    TextFile file;
    ASSERT_EQ(CreateTextForWriting(c.name, file), IoResult::Ok);
    WriteTextLine(file, "new");
    // The hook's own code comes back as the result of the commit. For the file of two names the
    // old bytes can only survive if the hook is asked before the first of them is overwritten.
    EXPECT_EQ(CommitTextFile(file), IoResult::WriteFault);
    EXPECT_EQ(CommitsReported, 1);
    std::ifstream in(c.path, std::ios::binary);
    // The extra parentheses around the first argument keep the line from being parsed as a
    // function declaration.
    const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(now, c.before);
    // A missing file and an empty one both read as "", so whether the stream opened tells them
    // apart.
    EXPECT_EQ(in.is_open(), !c.before.empty()) << "a new file is not made";
    // Lists the disk directly and not through SearchDirectory, so no rule of the file layer about
    // which names to show can hide a leftover temporary file.
    for (const auto& e : std::filesystem::directory_iterator(".")) {
      EXPECT_FALSE(e.path().filename().string().starts_with(".kviro-save-")) << e.path();
    }
  }
  // Hook and answer are globals that outlive the test, so both go back to their starting values.
  CommitAnswer = IoResult::Ok;
  FileCommitHook = nullptr;
}

}  // namespace
}  // namespace kviro::test
