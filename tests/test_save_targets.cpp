// What a save does to the file it replaces and the names around it: a file with several names,
// a directory that refuses new files, another owner, symbolic links that dangle or loop, and
// an in-place write that fails.
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "harness.h"
#include "platform/file_system.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Writes lines through the file layer as Save does; the result of the create, else the commit.
IoResult WriteLines(const std::string& name, const std::vector<std::string>& lines) {
  TextFile file;
  const IoResult created = CreateTextForWriting(name, file);
  if (created != IoResult::Ok) return created;
  for (const std::string& line : lines) WriteTextLine(file, line);
  return CommitTextFile(file);
}

// Whether a path is a symbolic link (not followed).
bool IsLink(const fs::path& path) {
  return fs::is_symlink(fs::symlink_status(path));
}

// Runs a check as a user who is refused what the file modes refuse (root is not): as nobody in
// a child process when the tests run as root. The check returns "" when all is well, else what
// went wrong.
::testing::AssertionResult AsPlainUser(const std::function<std::string()>& check) {
  if (geteuid() != 0) {
    const std::string wrong = check();
    if (wrong.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong;
  }
  int report[2];
  if (pipe(report) != 0) return ::testing::AssertionFailure() << "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    std::string wrong;
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
      wrong = "cannot become nobody";
    } else {
      wrong = check();
    }
    if (!wrong.empty()) {
      [[maybe_unused]] ssize_t n = write(report[1], wrong.data(), wrong.size());
    }
    _exit(wrong.empty() ? 0 : 1);
  }
  close(report[1]);
  std::string wrong;
  char buffer[512];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) wrong.append(buffer, n);
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "as nobody: " << wrong;
}

// A file size limit for the test, lifted afterwards; SIGXFSZ is ignored as the program does.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t handler_ = SIG_DFL;
};

class SaveTargets : public ScratchDirectoryTest {};

TEST_F(SaveTargets, AFileWithSeveralNamesIsWrittenInPlaceForEveryName) {
  MakeFile("prog.kvr", "old\r\n");
  ASSERT_EQ(link("prog.kvr", "other.kvr"), 0);
  struct stat before;
  ASSERT_EQ(stat("prog.kvr", &before), 0);
  ASSERT_EQ(WriteLines("PROG.KVR", {"new", "lines"}), IoResult::Ok);
  EXPECT_EQ(FileContents("prog.kvr"), "new\r\nlines\r\n");
  EXPECT_EQ(FileContents("other.kvr"), "new\r\nlines\r\n");
  struct stat st;
  ASSERT_EQ(stat("prog.kvr", &st), 0);
  EXPECT_EQ(st.st_ino, before.st_ino);
  EXPECT_EQ(st.st_nlink, 2u);

  // Shorter than before: cut to its own length.
  ASSERT_EQ(WriteLines("OTHER.KVR", {"x"}), IoResult::Ok);
  EXPECT_EQ(FileContents("prog.kvr"), "x\r\n");

  // A write given up leaves both names as they were.
  TextFile file;
  ASSERT_EQ(CreateTextForWriting("PROG.KVR", file), IoResult::Ok);
  WriteTextLine(file, "never");
  DiscardTextFile(file);
  EXPECT_EQ(FileContents("other.kvr"), "x\r\n");
}

TEST_F(SaveTargets, AnInPlaceWriteThatFailsPutsTheOldBytesBack) {
  const std::string old = "KVIRO DECIMAL\r\n" + std::string(200, 'o') + "\r\n";
  MakeFile("prog.kvr", old);
  ASSERT_EQ(link("prog.kvr", "other.kvr"), 0);
  std::vector<std::string> lines(40, std::string(20, 'n'));  // 880 bytes
  {
    const FileSizeLimit limit(500);
    EXPECT_EQ(WriteLines("PROG.KVR", lines), IoResult::WriteFault);
  }
  EXPECT_EQ(FileContents("prog.kvr"), old);
  EXPECT_EQ(FileContents("other.kvr"), old);
}

TEST_F(SaveTargets, ADirectoryThatRefusesNewFilesGetsTheFileWrittenInPlace) {
  fs::permissions(dir_, fs::perms(0755));
  fs::create_directory("locked");
  MakeFile("locked/prog.kvr", "old\r\n");
  fs::permissions("locked/prog.kvr", fs::perms(0666));
  fs::permissions("locked", fs::perms(0555));
  EXPECT_TRUE(AsPlainUser([] {
    if (WriteLines("LOCKED/PROG.KVR", {"new"}) != IoResult::Ok) return std::string("not saved");
    if (FileContents("locked/prog.kvr") != "new\r\n")
      return "holds " + FileContents("locked/prog.kvr");
    // Failing, it keeps the old bytes.
    {
      const FileSizeLimit limit(10);
      if (WriteLines("LOCKED/PROG.KVR", {std::string(50, 'z')}) != IoResult::WriteFault)
        return std::string("a write past the limit was reported as done");
    }
    if (FileContents("locked/prog.kvr") != "new\r\n")
      return "after the failure holds " + FileContents("locked/prog.kvr");
    // A new file cannot be made there.
    if (WriteLines("LOCKED/FRESH.KVR", {"x"}) != IoResult::AccessDenied)
      return std::string("a new file in a read-only directory");
    return std::string();
  }));
  fs::permissions("locked", fs::perms(0755));
  EXPECT_EQ(fs::hard_link_count("locked/prog.kvr"), 1u);
  EXPECT_FALSE(fs::exists("locked/FRESH.KVR"));
  EXPECT_EQ(std::distance(fs::directory_iterator("locked"), fs::directory_iterator{}), 1)
      << "no temporary file left";
}

TEST_F(SaveTargets, TheReplacedFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  MakeFile("theirs.kvr", "old\r\n");
  ASSERT_EQ(chown("theirs.kvr", 1, 2), 0);
  fs::permissions("theirs.kvr", fs::perms(0640));
  ASSERT_EQ(WriteLines("THEIRS.KVR", {"new"}), IoResult::Ok);
  struct stat st;
  ASSERT_EQ(stat("theirs.kvr", &st), 0);
  EXPECT_EQ(st.st_uid, 1u);
  EXPECT_EQ(st.st_gid, 2u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(FileContents("theirs.kvr"), "new\r\n");
}

TEST_F(SaveTargets, SymbolicLinksAreWrittenThroughOrRefusedButNeverReplaced) {
  fs::create_directory("sub");
  MakeFile("target.kvr", "old\r\n");
  fs::create_symlink("sub/made.kvr", "dangling.kvr");
  fs::create_symlink("nowhere/lost.kvr", "lost.kvr");
  fs::create_symlink("loop2.kvr", "loop1.kvr");
  fs::create_symlink("loop1.kvr", "loop2.kvr");
  fs::create_symlink("self.kvr", "self.kvr");
  fs::create_symlink("../target.kvr", "sub/up.kvr");
  fs::create_symlink("sub/up.kvr", "chain.kvr");
  struct Case {
    const char* typed;
    IoResult result;
    const char* written;  // the file that gets the new bytes, or nullptr
  };
  const Case cases[] = {
      {"DANGLING.KVR", IoResult::Ok, "sub/made.kvr"}, {"LOST.KVR", IoResult::PathNotFound, nullptr},
      {"LOOP1.KVR", IoResult::AccessDenied, nullptr}, {"SELF.KVR", IoResult::AccessDenied, nullptr},
      {"CHAIN.KVR", IoResult::Ok, "target.kvr"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteLines(c.typed, {c.typed}), c.result) << c.typed;
    if (c.written != nullptr) {
      EXPECT_EQ(FileContents(c.written), std::string(c.typed) + "\r\n") << c.typed;
    }
  }
  for (const char* link : {"dangling.kvr", "lost.kvr", "loop1.kvr", "loop2.kvr", "self.kvr",
                           "chain.kvr", "sub/up.kvr"}) {
    EXPECT_TRUE(IsLink(link)) << link;
  }
  EXPECT_FALSE(fs::exists("nowhere"));
}

TEST_F(SaveTargets, SavingOverALinkLoopReportsTheFailureAndKeepsTheLinks) {
  fs::create_symlink("b.kvr", "a.kvr");
  fs::create_symlink("a.kvr", "b.kvr");
  bool refused = false;
  KeyScript script;
  script.Type("fs").Type("a").Enter().Type("j").Then(
      [&] { refused = ScreenRow(10).find("Fejl ved skrivning på fil") != std::string::npos; });
  script.Esc().Esc();
  RunScript(script);
  EXPECT_TRUE(refused) << DumpScreen();
  EXPECT_TRUE(IsLink("a.kvr"));
  EXPECT_TRUE(IsLink("b.kvr"));
}

TEST_F(SaveTargets, SavingOverAHardLinkedFileChangesEveryName) {
  MakeFile("prog.kvr", ProgramText(1, 0));
  ASSERT_EQ(link("prog.kvr", "copy.kvr"), 0);
  KeyScript script;
  script.Then([] { Machine.A = 77; });
  script.Type("fs").Type("prog").Enter().Type("j");
  RunScript(script);
  EXPECT_EQ(FileContents("copy.kvr").substr(0, 21), "KVIRO DECIMAL\r\n77 0\r\n");
  EXPECT_EQ(fs::hard_link_count("prog.kvr"), 2u);
}

}  // namespace
}  // namespace kviro::test
