#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace kviro {

PrinterChannelRecord PrinterChannel;

namespace {

constexpr int kWaitSliceMs = 10;      // how long a wait for the printer lasts between hook calls
constexpr int kTermGraceSlices = 50;  // wait slices an ended command has before SIGKILL

PrinterWait (*WaitHook)() = nullptr;

// Waits until the open channel takes data again, calling the wait hook while it does not.
PrinterWait WaitUntilWritable() {
  pollfd channel{PrinterChannel.fd, POLLOUT, 0};
  int timeout = WaitHook == nullptr ? -1 : 0;
  while (true) {
    int ready = poll(&channel, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    // Writable, or an error that the write itself reports.
    if (ready != 0) return PrinterWait::Continue;
    if (WaitHook() == PrinterWait::Abandon) return PrinterWait::Abandon;
    timeout = kWaitSliceMs;
  }
}

// Reaps a command that has ended; true when it is gone (or cannot be waited for), with its
// wait status in status.
bool Reap(pid_t pid, int options, int& status) {
  while (true) {
    const pid_t done = waitpid(pid, &status, options);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) status = -1;
    return done != 0;
  }
}

// Ends the running command of a command target: its input is closed, then it gets SIGTERM and,
// should it not end within the grace time, SIGKILL; it is reaped in every case.
void EndCommand() {
  if (PrinterChannel.fd >= 0) close(PrinterChannel.fd);
  PrinterChannel.fd = -1;
  const pid_t pid = PrinterChannel.pid;
  if (pid < 0) return;
  PrinterChannel.pid = -1;
  int status = 0;
  if (Reap(pid, WNOHANG, status)) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < kTermGraceSlices; ++i) {
    poll(nullptr, 0, kWaitSliceMs);
    if (Reap(pid, WNOHANG, status)) return;
  }
  kill(pid, SIGKILL);
  Reap(pid, 0, status);
}

// Splits a command line into its words at blanks and tabs.
std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Closes the open device of a path target.
void ClosePath() {
  if (PrinterChannel.fd >= 0) close(PrinterChannel.fd);
  PrinterChannel.fd = -1;
}

// Opens the path target for appending, without blocking on a named pipe that has no reader.
// The channel stays non-blocking, so that a printer that takes nothing more makes the write
// wait in WaitUntilWritable, where the wait hook is called.
void OpenPath() {
  const std::string& path = PrinterChannel.path;
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // A missing device is not made into a plain file.
  if (!path.starts_with("/dev/")) flags |= O_CREAT;
  int fd;
  do {
    fd = open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return;
  PrinterChannel.fd = fd;
}

// Starts the command of a command target with a pipe to its standard input; false when it
// cannot be started.
bool StartCommand() {
  std::vector<std::string> words = SplitWords(PrinterChannel.commandLine);
  if (words.empty()) return false;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int data[2], report[2];
  if (pipe2(data, O_CLOEXEC) != 0) return false;
  if (pipe2(report, O_CLOEXEC) != 0) {
    close(data[0]);
    close(data[1]);
    return false;
  }
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    close(data[0]);
    close(data[1]);
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (pid == 0) {
#ifdef __linux__
    // Should the program end during the job (a signal), the job is ended with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
#else
    (void)parent;
#endif
    // The command: the listing on its input, its own output out of the way of the screen.
    dup2(data[0], 0);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCHLD})
      signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execvp(argv[0], argv.data());
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(data[0]);
  close(report[1]);
  int error = 0;
  ssize_t n;
  do {
    n = read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n > 0) {
    // The command could not be run.
    close(data[1]);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
  }
  // Writes never block: a command that reads slowly or not at all makes them wait in
  // WaitUntilWritable.
  fcntl(data[1], F_SETFL, O_NONBLOCK);
  PrinterChannel.fd = data[1];
  PrinterChannel.pid = pid;
  return true;
}

}  // namespace

bool PrinterSpoolerAvailable() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest = path;
  while (true) {
    size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/lp";
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

std::string PrinterDefaultTarget() {
  if (PrinterSpoolerAvailable()) return "|lp";
  std::string dir;
  if (char* cwd = getcwd(nullptr, 0)) {
    dir = cwd;
    std::free(cwd);
  }
  // Without a current directory (it was removed) the name stays relative and cannot be made,
  // as a Save there cannot; "/" in its place would put the listing somewhere else.
  if (dir.empty()) return "KVIRO.PRN";
  if (dir.back() != '/') dir += '/';
  return dir + "KVIRO.PRN";
}

void PrinterChooseTarget(const std::string& target) {
  PrinterAbandonJob();
  ClosePath();
  PrinterChannel = PrinterChannelRecord{};
  if (target.empty()) return;
  PrinterChannel.target = target;
  PrinterChannel.chosen = true;
  if (target.starts_with('|')) {
    PrinterChannel.command = true;
    PrinterChannel.commandLine = target.substr(1);
  } else {
    PrinterChannel.path = target;
  }
}

void PrinterOpen() {
  // A closed reader, a full disk or the file size limit is a failed write, not the end of the
  // program.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  if (!PrinterChannel.chosen || PrinterChannel.byDefault) {
    PrinterChooseTarget(PrinterDefaultTarget());
    PrinterChannel.byDefault = true;
  }
  // The default file is made by the first listing, so that starting the program leaves no
  // empty KVIRO.PRN behind; a chosen device or file is opened now (and again by each write
  // while it cannot be).
  if (!PrinterChannel.command && PrinterChannel.fd < 0 && !PrinterChannel.byDefault) OpenPath();
}

PrinterWriteResult PrinterWrite(std::string_view text, std::size_t from) {
  PrinterWriteResult result{PrinterOutcome::Ok, from};
  if (PrinterChannel.command) {
    if (PrinterChannel.pid < 0 && !StartCommand()) result.outcome = PrinterOutcome::NotReady;
  } else if (PrinterChannel.fd < 0) {
    // A printer that was missing may have turned up since: a directory made, a device
    // plugged in, a named pipe given a reader.
    OpenPath();
    if (PrinterChannel.fd < 0) result.outcome = PrinterOutcome::NotReady;
  }
  while (result.outcome == PrinterOutcome::Ok && result.written < text.size()) {
    const ssize_t n =
        write(PrinterChannel.fd, text.data() + result.written, text.size() - result.written);
    if (n > 0) {
      result.written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (WaitUntilWritable() == PrinterWait::Abandon) result.outcome = PrinterOutcome::Abandoned;
    } else {
      // The channel stays open: the retry goes to the same device, file or pipe.
      result.outcome = PrinterOutcome::NotReady;
    }
  }
  return result;
}

PrinterOutcome PrinterEndJob() {
  if (!PrinterChannel.command || PrinterChannel.pid < 0) return PrinterOutcome::Ok;
  close(PrinterChannel.fd);
  PrinterChannel.fd = -1;
  int status = 0;
  // The command is still at work as long as it has not been reaped.
  while (!Reap(PrinterChannel.pid, WaitHook != nullptr ? WNOHANG : 0, status)) {
    if (WaitHook() == PrinterWait::Abandon) {
      EndCommand();
      return PrinterOutcome::Abandoned;
    }
    poll(nullptr, 0, kWaitSliceMs);
  }
  PrinterChannel.pid = -1;
  const bool succeeded = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return succeeded ? PrinterOutcome::Ok : PrinterOutcome::NotReady;
}

void PrinterAbandonJob() {
  if (PrinterChannel.command) EndCommand();
}

void PrinterSetWaitHook(PrinterWait (*hook)()) {
  WaitHook = hook;
}

bool PrinterRepeatsJobs() {
  return PrinterChannel.command;
}

}  // namespace kviro
