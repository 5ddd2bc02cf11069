#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/cp865.h"

namespace kviro {

namespace {

// Code page 865 bytes of the Danish letters.
constexpr uint8_t kSmallAe = 0x91, kCapitalAe = 0x92;
constexpr uint8_t kSmallOe = 0x9B, kCapitalOe = 0x9D;
constexpr uint8_t kSmallAa = 0x86, kCapitalAa = 0x8F;

// The capital of a letter a..z, æ, ø or å (code page 865); other bytes stay as they are.
char FoldCase(char c) {
  const auto byte = static_cast<uint8_t>(c);
  if (c >= 'a' && c <= 'z') return AsciiUpper(c);
  if (byte == kSmallAe) return static_cast<char>(kCapitalAe);
  if (byte == kSmallOe) return static_cast<char>(kCapitalOe);
  if (byte == kSmallAa) return static_cast<char>(kCapitalAa);
  return c;
}

// Orders names without regard to letter case, then by their bytes.
bool NameBefore(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(FoldCase(a[i]));
    const auto cb = static_cast<unsigned char>(FoldCase(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::string FileRoot;  // the system directory the program sees as "/"; "" for the system's own

constexpr std::string_view kOwnPrefix = ".kviro-";  // names of the host's own files in a root

// Whether a name is one of the host's own files (its records, temporaries of a write) in a
// directory made the program's whole file system: the program neither sees nor touches them,
// nor makes a name that differs from one of them in letter case alone.
bool IsOwnName(std::string_view systemName) {
  if (FileRoot.empty() || systemName.size() < kOwnPrefix.size()) return false;
  for (size_t i = 0; i < kOwnPrefix.size(); ++i) {
    if (AsciiUpper(systemName[i]) != AsciiUpper(kOwnPrefix[i])) return false;
  }
  return true;
}

// Whether the last component of a system path is one of the host's own names.
bool IsOwnPath(std::string_view systemPath) {
  const size_t slash = systemPath.rfind('/');
  return IsOwnName(slash == std::string_view::npos ? systemPath : systemPath.substr(slash + 1));
}

}  // namespace

bool SystemEntryExists(const std::string& systemPath) {
  struct stat st;
  return !IsOwnPath(systemPath) && lstat(systemPath.c_str(), &st) == 0;
}

namespace {

// Whether a system path names a directory (symbolic links followed).
bool SystemIsDirectory(const std::string& systemPath) {
  struct stat st;
  return stat(systemPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The directory part of a system path ("." when it has none, "/" for the root).
std::string DirectoryOf(const std::string& systemPath) {
  std::string p = systemPath;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

// The entry of a directory whose name converts exactly to one that matches the component
// without regard to case, or "" when none does. The first in byte order wins when several do.
std::string FindIgnoringCase(const std::string& systemDirectory, std::string_view component) {
  DIR* dir = opendir(systemDirectory.empty() ? "." : systemDirectory.c_str());
  if (dir == nullptr) return "";
  std::string found;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || IsOwnName(name)) continue;
    const ProgramNameText converted = ProgramName(name);
    if (converted.exact && SameNameIgnoringCase(converted.name, component) &&
        (found.empty() || name < found)) {
      found = name;
    }
  }
  closedir(dir);
  return found;
}

// The system's current directory, or "" when it cannot be had.
std::string SystemCurrentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return "";
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

// The components of a system path below the root (empty for the root itself or a path outside
// it), "." and ".." taken by their meaning, never above the root.
std::vector<std::string> ComponentsBelowRoot(const std::string& systemPath) {
  std::vector<std::string> parts;
  std::string path = systemPath;
  if (path.empty() || path[0] != '/') {
    const std::string cwd = SystemCurrentDirectory();
    path = (cwd.empty() ? FileRoot : cwd) + "/" + path;
  }
  if (path != FileRoot && !path.starts_with(FileRoot + "/")) return parts;
  size_t pos = FileRoot.size();
  while (pos < path.size()) {
    size_t end = path.find('/', pos + 1);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(pos + 1, end - pos - 1);
    if (component == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!component.empty() && component != ".") {
      parts.push_back(component);
    }
    pos = end;
  }
  return parts;
}

// The system path of components below the root.
std::string BelowRoot(const std::vector<std::string>& parts) {
  std::string path = FileRoot;
  for (const std::string& part : parts) path += "/" + part;
  return path;
}

// A system path held inside the root: taken by its meaning, a way out of the root ends at it.
std::string InsideRoot(const std::string& systemPath) {
  return BelowRoot(ComponentsBelowRoot(systemPath));
}

// ResolvePath inside the root: "/" is the root, ".." at its top stays there, and the result is
// the system's absolute path (a separator at the end kept).
std::string ResolveInRoot(const std::string& path) {
  if (path.empty()) return "";
  const bool absolute = path[0] == '/' || path[0] == '\\';
  std::vector<std::string> parts =
      absolute ? std::vector<std::string>() : ComponentsBelowRoot(SystemCurrentDirectory());
  bool missing = false;  // once a component is missing, the rest stays as given
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find_first_of("/\\", pos);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    std::string chosen = SystemPath(component);
    if (!missing) {
      const std::string directory = BelowRoot(parts);
      if (!SystemEntryExists(directory + "/" + chosen)) {
        const std::string match = FindIgnoringCase(directory, component);
        if (match.empty()) {
          missing = true;
        } else {
          chosen = match;
        }
      }
    }
    parts.push_back(chosen);
  }
  std::string resolved = BelowRoot(parts);
  const char last = path.back();
  if ((last == '/' || last == '\\') && resolved.back() != '/') resolved += '/';
  return resolved;
}

// The current directory as the program sees it: below the root when there is one.
std::string SeenCurrentDirectory() {
  const std::string cwd = SystemCurrentDirectory();
  if (FileRoot.empty()) return cwd;
  std::string seen;
  for (const std::string& part : ComponentsBelowRoot(cwd)) seen += "/" + part;
  return seen.empty() ? "/" : seen;
}

constexpr size_t kMaxNewBytesInPlace = 64 << 20;  // the most an in-place write holds for its commit

// Writes the buffered bytes of a file being written (in place: keeps them for the commit, up to
// kMaxNewBytesInPlace); false on a system error or when an in-place write grows beyond that.
bool FlushBuffer(TextFile& file) {
  if (file.inPlace) {
    if (file.newBytes.size() + file.bufferLength > kMaxNewBytesInPlace) {
      file.failed = true;
      file.bufferLength = 0;
      return false;
    }
    file.newBytes.append(reinterpret_cast<const char*>(file.buffer), file.bufferLength);
    file.bufferLength = 0;
    return true;
  }
  size_t done = 0;
  while (done < file.bufferLength) {
    const ssize_t n = write(file.fd, file.buffer + done, file.bufferLength - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      file.failed = true;
      file.bufferLength = 0;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  file.bufferLength = 0;
  return true;
}

// The permission bits new files get: 0666 without the umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Matches name against mask with "*" and "?" ignoring case (iterative, with one backtrack
// point, so that long masks never take exponential time).
bool GlobIgnoringCase(std::string_view mask, std::string_view name) {
  size_t m = 0, n = 0;
  size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || FoldCase(mask[m]) == FoldCase(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

constexpr int kMaxLinkHops = 40;           // links followed before a chain counts as a loop
constexpr off_t kMaxKeptBytes = 64 << 20;  // the most old bytes an in-place write keeps

// Where a write through a path lands: the path itself, or the end of the chain of symbolic
// links that it starts.
struct WriteTarget {
  std::string path;
  bool found = false;  // false for a chain that loops or a link that cannot be read
};

// Follows the symbolic links a path starts, each relative one from the directory it lies in.
WriteTarget FollowLinks(std::string path) {
  std::vector<char> link(PATH_MAX + 1);
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {path, true};
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return {};
    const std::string next(link.data(), static_cast<size_t>(n));
    path = next[0] == '/' ? next : DirectoryOf(path) + "/" + next;
  }
  return {};
}

// Sets the file a signal removes (below).
void SetTemporaryOnSignal(const std::string& path);

// What became of making the temporary file of a write.
enum class TemporaryResult { Ok, DirectoryRefused, Failed };

// Makes the temporary file of a write in a directory, with the permission bits given and, for
// a file that replaces another, that file's owner and group where the system allows them.
TemporaryResult CreateTemporary(TextFile& file, const std::string& directory, mode_t mode,
                                const struct stat* replaced) {
  std::string temp = directory + "/.kviro-save-XXXXXX";
  // A signal that comes while the file is made waits until its handler knows the file.
  sigset_t all, old;
  if (file.removedOnSignal) {
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
  }
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (file.removedOnSignal) {
    if (fd >= 0 && temp.size() <= PATH_MAX) SetTemporaryOnSignal(temp);
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  if (fd < 0) {
    const bool refused = errno == EACCES || errno == EPERM || errno == EROFS;
    return refused ? TemporaryResult::DirectoryRefused : TemporaryResult::Failed;
  }
  if (replaced != nullptr && fchown(fd, replaced->st_uid, replaced->st_gid) != 0) {
    // Not allowed to give the file away: the group alone, when the user is one of it.
    [[maybe_unused]] const int ignored = fchown(fd, static_cast<uid_t>(-1), replaced->st_gid);
  }
  // After fchown, which clears the set-user-ID and set-group-ID bits.
  if (fchmod(fd, mode) != 0) {
    close(fd);
    unlink(temp.c_str());
    return TemporaryResult::Failed;
  }
  file.fd = fd;
  file.tempPath = temp;
  return TemporaryResult::Ok;
}

// Opens the existing file to be written in place when committed, keeping its bytes to put back
// should that fail. A file too large to keep is refused.
IoResult OpenInPlace(TextFile& file, const struct stat& st) {
  if (st.st_size > kMaxKeptBytes) return IoResult::AccessDenied;
  const int fd = open(file.path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return IoResult::AccessDenied;
  char block[8192];
  while (true) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      file.oldBytes.clear();
      return IoResult::AccessDenied;
    }
    if (n == 0) break;
    file.oldBytes.append(block, static_cast<size_t>(n));
  }
  file.fd = fd;
  file.inPlace = true;
  return IoResult::Ok;
}

// Writes bytes at an offset of a file; false on a system error.
bool WriteAllAt(int fd, const std::string& bytes, off_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Commits a write in place: the new bytes over the old from the start, the file cut to their
// length and synced. On failure the old bytes are written back and the length restored.
IoResult CommitInPlace(TextFile& file) {
  bool ok = !file.failed && FlushBuffer(file);
  ok = ok && WriteAllAt(file.fd, file.newBytes, 0) &&
       ftruncate(file.fd, static_cast<off_t>(file.newBytes.size())) == 0 && fsync(file.fd) == 0;
  ok = ok && (FileCommitHook == nullptr || FileCommitHook(file.path, file.path) == IoResult::Ok);
  if (!ok) {
    WriteAllAt(file.fd, file.oldBytes, 0);
    if (ftruncate(file.fd, static_cast<off_t>(file.oldBytes.size())) == 0) fsync(file.fd);
  }
  close(file.fd);  // after fsync nothing is left for close to report
  file.fd = -1;
  file.inPlace = false;
  file.oldBytes.clear();
  file.newBytes.clear();
  if (!ok) {
    file.failed = true;
    return IoResult::WriteFault;
  }
  return IoResult::Ok;
}
}  // namespace

std::string SystemPath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '\\') {
      out += '/';
    } else if (byte < 0x80) {
      out += c;
    } else {
      AppendUtf8(out, Cp865ToUnicode(byte));
    }
  }
  return out;
}

ProgramNameText ProgramName(std::string_view systemName) {
  ProgramNameText out;
  out.name.reserve(systemName.size());
  for (size_t i = 0; i < systemName.size();) {
    const Utf8Char c = DecodeUtf8(systemName, i);
    i += c.length;
    const int code = c.valid ? UnicodeToCp865(c.ch) : -1;
    if (code < 32 || code == 127) {
      out.name += '?';
      out.exact = false;
    } else {
      out.name += static_cast<char>(code);
    }
  }
  return out;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

void SetFileRoot(const std::string& systemDirectory) {
  FileRoot = systemDirectory;
  while (FileRoot.size() > 1 && FileRoot.back() == '/') FileRoot.pop_back();
  if (FileRoot == "/") FileRoot.clear();
}

std::string ResolvePath(const std::string& path) {
  if (!FileRoot.empty()) return ResolveInRoot(path);
  std::string resolved;
  size_t pos = 0;
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
    resolved = "/";
    pos = 1;
  }
  bool missing = false;  // once a component is missing, the rest stays as given
  while (pos <= path.size()) {
    size_t end = path.find_first_of("/\\", pos);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(pos, end - pos);
    std::string chosen = SystemPath(component);
    if (!component.empty() && component != "." && component != ".." && !missing) {
      if (!SystemEntryExists(resolved + chosen)) {
        const std::string match = FindIgnoringCase(resolved, component);
        if (match.empty()) {
          missing = true;
        } else {
          chosen = match;
        }
      }
    }
    resolved += chosen;
    if (end < path.size()) resolved += '/';
    pos = end + 1;
  }
  return resolved;
}

std::string SystemPathOfEntry(const std::string& directory, const std::string& systemName) {
  if (directory.empty()) return systemName;
  std::string resolved = ResolvePath(directory);
  if (resolved.back() != '/') resolved += '/';
  return resolved + systemName;
}

IoResult OpenTextForReading(const std::string& path, TextFile& file) {
  return OpenSystemTextForReading(ResolvePath(path), file);
}

IoResult OpenSystemTextForReading(const std::string& systemPath, TextFile& file) {
  file.fd = -1;
  file.forWriting = false;
  file.bufferLength = file.bufferPos = 0;
  file.atEnd = file.failed = false;
  file.tempPath.clear();
  if (systemPath.empty()) return IoResult::AccessDenied;
  if (IsOwnPath(systemPath)) return IoResult::FileNotFound;
  file.path = systemPath;
  // Non-blocking, so that a pipe without a writer cannot hold the program up.
  const int fd = open(file.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) {
      return SystemIsDirectory(DirectoryOf(file.path)) ? IoResult::FileNotFound
                                                       : IoResult::PathNotFound;
    }
    if (errno == ENOTDIR) return IoResult::PathNotFound;
    return IoResult::AccessDenied;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return IoResult::AccessDenied;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.fd = fd;
  return IoResult::Ok;
}

int ReadFileByte(TextFile& file) {
  if (file.failed) return -2;
  if (file.bufferPos >= file.bufferLength) {
    if (file.atEnd || file.fd < 0) return -1;
    ssize_t n;
    do {
      n = read(file.fd, file.buffer, sizeof file.buffer);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      file.failed = true;
      return -2;
    }
    if (n == 0) {
      file.atEnd = true;
      return -1;
    }
    file.bufferLength = static_cast<size_t>(n);
    file.bufferPos = 0;
  }
  return file.buffer[file.bufferPos++];
}

IoResult CreateTextForWriting(const std::string& path, TextFile& file) {
  return CreateSystemTextForWriting(path.empty() ? std::string() : ResolvePath(path), file);
}

IoResult CreateSystemTextForWriting(const std::string& resolved, TextFile& file) {
  file.fd = -1;
  file.forWriting = true;
  file.bufferLength = file.bufferPos = 0;
  file.atEnd = file.failed = file.inPlace = false;
  file.tempPath.clear();
  file.oldBytes.clear();
  file.newBytes.clear();
  if (resolved.empty() || resolved.back() == '/' || IsOwnPath(resolved)) {
    return IoResult::AccessDenied;
  }

  // A symbolic link is written through: the file at the end of its chain is replaced, or made
  // when the chain ends in a name that does not exist. A link is never replaced itself.
  const WriteTarget target = FollowLinks(resolved);
  if (!target.found) return IoResult::AccessDenied;
  file.path = target.path;
  const std::string directory = DirectoryOf(file.path);
  struct stat st;
  if (lstat(file.path.c_str(), &st) != 0) {
    if (!SystemIsDirectory(directory)) return IoResult::PathNotFound;
    return CreateTemporary(file, directory, NewFileMode(), nullptr) == TemporaryResult::Ok
               ? IoResult::Ok
               : IoResult::AccessDenied;
  }
  if (!S_ISREG(st.st_mode)) return IoResult::AccessDenied;
  if (access(file.path.c_str(), W_OK) != 0) return IoResult::AccessDenied;
  // Every name of a file with more than one sees the new program only when the file itself
  // is written.
  if (st.st_nlink > 1) return OpenInPlace(file, st);
  switch (CreateTemporary(file, directory, st.st_mode & 07777, &st)) {
    case TemporaryResult::Ok:
      return IoResult::Ok;
    case TemporaryResult::DirectoryRefused:
      // The user may write the file but not its directory: writing the file in place is the
      // only way to do what was asked.
      return OpenInPlace(file, st);
    default:
      return IoResult::AccessDenied;
  }
}

bool WriteTextLine(TextFile& file, std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return WriteFileBytes(file, line);
}

bool WriteFileBytes(TextFile& file, std::string_view line) {
  if (file.fd < 0 || !file.forWriting) file.failed = true;
  if (file.failed) return false;
  size_t pos = 0;
  while (pos < line.size()) {
    if (file.bufferLength == sizeof file.buffer && !FlushBuffer(file)) return false;
    const size_t room = sizeof file.buffer - file.bufferLength;
    const size_t n = std::min(room, line.size() - pos);
    std::memcpy(file.buffer + file.bufferLength, line.data() + pos, n);
    file.bufferLength += n;
    pos += n;
  }
  return true;
}

CommitHook FileCommitHook = nullptr;

IoResult CommitTextFile(TextFile& file) {
  if (file.fd < 0 || !file.forWriting) return IoResult::WriteFault;
  if (file.inPlace) return CommitInPlace(file);
  file.removedOnSignal = false;
  bool ok = !file.failed && FlushBuffer(file);
  if (ok && fsync(file.fd) != 0) ok = false;
  if (close(file.fd) != 0) ok = false;
  file.fd = -1;
  if (ok && FileCommitHook != nullptr && FileCommitHook(file.path, file.tempPath) != IoResult::Ok) {
    ok = false;
  }
  if (ok && rename(file.tempPath.c_str(), file.path.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(file.tempPath.c_str());
    file.tempPath.clear();
    file.failed = true;
    return IoResult::WriteFault;
  }
  file.tempPath.clear();
  // The new name lasts only once its directory is on the disk too.
  const int dirFd = open(DirectoryOf(file.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return IoResult::Ok;
}

void DiscardTextFile(TextFile& file) {
  file.removedOnSignal = false;
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (!file.tempPath.empty()) unlink(file.tempPath.c_str());
  file.tempPath.clear();
  file.bufferLength = 0;
  file.inPlace = false;
  file.oldBytes.clear();
  file.newBytes.clear();
}

void CloseTextFile(TextFile& file) {
  if (file.forWriting) {
    DiscardTextFile(file);
    return;
  }
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  file.bufferLength = file.bufferPos = 0;
  file.atEnd = true;
}

FileIdentity SystemFileIdentity(const std::string& systemPath) {
  struct stat st;
  if (systemPath.empty() || stat(systemPath.c_str(), &st) != 0) return {};
  return {true, S_ISREG(st.st_mode), static_cast<uint64_t>(st.st_dev),
          static_cast<uint64_t>(st.st_ino)};
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

void IgnoreFileSizeSignal() {
  signal(SIGXFSZ, SIG_IGN);
}

namespace {

// Every signal whose default action ends the program and that can be caught (the real-time
// signals besides); SIGXFSZ among them stays ignored where IgnoreFileSizeSignal ignores it.
constexpr int kCleanupSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
char TemporaryOnSignal[PATH_MAX + 1];  // the file a signal removes; "" for none
// The temporary files of a batch of writes, which a signal removes too: the first
// TemporariesOnSignal of them (their storage is reserved before any is noted).
const std::string* volatile BatchOnSignal = nullptr;
volatile sig_atomic_t TemporariesOnSignal = 0;

// Removes the temporary files and ends the program by the signal, its handler reset.
void RemoveTemporaryAndEnd(int sig) {
  if (TemporaryOnSignal[0] != '\0') unlink(TemporaryOnSignal);
  const std::string* batch = BatchOnSignal;
  for (sig_atomic_t i = 0; batch != nullptr && i < TemporariesOnSignal; ++i) {
    unlink(batch[i].c_str());
  }
  raise(sig);
}

// Sets the file a signal removes, with the signals held back while it changes.
void SetTemporaryOnSignal(const std::string& path) {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  const size_t n = std::min(path.size(), sizeof TemporaryOnSignal - 1);
  std::memcpy(TemporaryOnSignal, path.data(), n);
  TemporaryOnSignal[n] = '\0';
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Makes a signal that is not ignored remove the temporary file first.
void CleanUpOnSignal(int sig) {
  struct sigaction now {};
  if (sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) return;
  struct sigaction cleanup {};
  cleanup.sa_handler = RemoveTemporaryAndEnd;
  sigemptyset(&cleanup.sa_mask);
  cleanup.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigaction(sig, &cleanup, nullptr);
}

// Makes every signal that is not ignored remove the temporary files first.
void CleanUpOnSignals() {
  for (int sig : kCleanupSignals) CleanUpOnSignal(sig);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) CleanUpOnSignal(sig);
#endif
}

}  // namespace

void RemoveTemporaryOnSignal(TextFile& file) {
  if (file.tempPath.size() >= sizeof TemporaryOnSignal) return;
  file.removedOnSignal = true;
  SetTemporaryOnSignal(file.tempPath);
  CleanUpOnSignals();
}

namespace {

// Makes the temporary file of one write of a batch, noted for the signals as it is made; false
// when the file is not for the batch (then it is written alone).
bool CreateBatchTemporary(const std::string& path, TextFile& file,
                          std::vector<std::string>& temporaries) {
  const WriteTarget target = FollowLinks(path);
  if (!target.found) return false;
  file.path = target.path;
  const std::string directory = DirectoryOf(file.path);
  struct stat st;
  const bool exists = lstat(file.path.c_str(), &st) == 0;
  // What the batch does not do as CreateSystemTextForWriting does: a file of several names, a
  // directory without room for a temporary file beside it, anything but a plain file.
  if (exists && (!S_ISREG(st.st_mode) || st.st_nlink > 1 || access(file.path.c_str(), W_OK) != 0)) {
    return false;
  }
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  const bool made = CreateTemporary(file, directory, exists ? st.st_mode & 07777 : NewFileMode(),
                                    exists ? &st : nullptr) == TemporaryResult::Ok;
  if (made) {
    temporaries.push_back(file.tempPath);
    TemporariesOnSignal = static_cast<sig_atomic_t>(temporaries.size());
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (!made) return false;
  file.forWriting = true;
  file.bufferLength = file.bufferPos = 0;
  file.atEnd = file.failed = file.inPlace = false;
  return true;
}

constexpr size_t kSyncThreads = 16;  // syncs under way at once

// Syncs the files from..to of the paths by the step given; false when one could not be synced.
bool SyncEvery(const std::vector<std::string>& paths, size_t from, size_t step) {
  bool synced = true;
  for (size_t i = from; i < paths.size(); i += step) {
    const int fd = open(paths[i].c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 || fsync(fd) != 0) synced = false;
    if (fd >= 0) close(fd);
  }
  return synced;
}

// Syncs the files written, several at a time: the disk's journal takes the syncs that come
// together in one commit, where one after the other each waits for a commit of its own. False
// when one could not be synced.
bool SyncAll(const std::vector<std::string>& paths) {
  size_t threads = std::min(kSyncThreads, paths.size());
#if !defined(__STDCPP_THREADS__) || defined(__EMSCRIPTEN__)
  threads = std::min<size_t>(threads, 1);
#endif
  if (threads <= 1) return SyncEvery(paths, 0, 1);
  std::vector<char> synced(threads, 0);
  std::vector<std::thread> pool;
  size_t started = 1;
  for (; started < threads; ++started) {
    try {
      pool.emplace_back([&, started] { synced[started] = SyncEvery(paths, started, threads); });
    } catch (...) {
      break;  // no thread to be had: this one syncs what is left
    }
  }
  bool all = SyncEvery(paths, 0, threads);
  for (std::thread& t : pool) t.join();
  for (size_t t = started; t < threads; ++t) all = SyncEvery(paths, t, threads) && all;
  for (size_t t = 1; t < started; ++t) all = all && synced[t] != 0;
  return all;
}

}  // namespace

std::vector<IoResult> WriteSystemTextFiles(const std::vector<std::string>& paths,
                                           const std::vector<std::string>& texts) {
  std::vector<IoResult> results(paths.size(), IoResult::WriteFault);
  std::vector<std::string> temporaries;
  temporaries.reserve(paths.size());
  std::vector<std::string> targets(paths.size());
  std::vector<int> temporaryOf(paths.size(), -1);  // its index in temporaries, -1 for none
  std::vector<std::string> directories;
  {
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    BatchOnSignal = temporaries.data();
    TemporariesOnSignal = 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  CleanUpOnSignals();
  auto file = std::make_unique<TextFile>();
  std::vector<size_t> alone;  // written one at a time
  for (size_t i = 0; i < paths.size(); ++i) {
    *file = TextFile{};
    if (!CreateBatchTemporary(paths[i], *file, temporaries)) {
      alone.push_back(i);
      continue;
    }
    temporaryOf[i] = static_cast<int>(temporaries.size()) - 1;
    targets[i] = file->path;
    const bool written = WriteFileBytes(*file, texts[i]) && FlushBuffer(*file);
    if (close(file->fd) != 0 || !written) {
      unlink(file->tempPath.c_str());
      temporaryOf[i] = -1;
      continue;
    }
    const std::string directory = DirectoryOf(file->path);
    if (std::find(directories.begin(), directories.end(), directory) == directories.end()) {
      directories.push_back(directory);
    }
  }
  file.reset();
  // The new bytes are on the disk before any of them replaces a file.
  std::vector<std::string> written;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (temporaryOf[i] >= 0) written.push_back(temporaries[static_cast<size_t>(temporaryOf[i])]);
  }
  const bool synced = SyncAll(written);
  for (size_t i = 0; i < paths.size(); ++i) {
    if (temporaryOf[i] < 0) continue;
    const std::string& temp = temporaries[static_cast<size_t>(temporaryOf[i])];
    const bool kept =
        synced && (FileCommitHook == nullptr || FileCommitHook(targets[i], temp) == IoResult::Ok);
    if (kept && rename(temp.c_str(), targets[i].c_str()) == 0) {
      results[i] = IoResult::Ok;
    } else {
      unlink(temp.c_str());
    }
  }
  {
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    TemporariesOnSignal = 0;
    BatchOnSignal = nullptr;
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  // The new names last only once their directories are on the disk too.
  for (const std::string& directory : directories) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    fsync(fd);
    close(fd);
  }
  for (size_t i : alone) {
    auto one = std::make_unique<TextFile>();
    if (CreateSystemTextForWriting(paths[i], *one) != IoResult::Ok) {
      results[i] = IoResult::AccessDenied;
      continue;
    }
    RemoveTemporaryOnSignal(*one);
    WriteFileBytes(*one, texts[i]);
    results[i] = CommitTextFile(*one);
    ForgetTemporaryOnSignal();
  }
  return results;
}

void ForgetTemporaryOnSignal() {
  SetTemporaryOnSignal("");
}

bool EntryExists(const std::string& path) {
  if (path.empty()) return false;
  return SystemEntryExists(ResolvePath(path));
}

std::string GetCurrentDirectoryPath() {
  const std::string seen = SeenCurrentDirectory();
  return seen.empty() ? "/" : ProgramName(seen).name;
}

bool CurrentDirectoryConvertsExactly() {
  const std::string seen = SeenCurrentDirectory();
  return !seen.empty() && ProgramName(seen).exact && seen.find('\\') == std::string::npos;
}

bool ChangeCurrentDirectory(const std::string& path) {
  if (path.empty()) return false;
  return ChangeToSystemDirectory(ResolvePath(path));
}

bool ChangeToSystemDirectory(const std::string& systemPath) {
  if (systemPath.empty()) return false;
  const std::string path = FileRoot.empty() ? systemPath : InsideRoot(systemPath);
  return chdir(path.c_str()) == 0;
}

bool MatchMask(std::string_view mask, std::string_view name) {
  // As on the original system, a mask ending in ".*" also matches names without any dot.
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return GlobIgnoringCase(mask.substr(0, mask.size() - 2), name);
  }
  return GlobIgnoringCase(mask, name);
}

std::vector<DirectoryEntry> SearchDirectory(const std::string& searchName) {
  const size_t slash = searchName.find_last_of("/\\");
  std::string directory, mask;
  if (slash == std::string::npos) {
    directory = ".";
    mask = searchName;
  } else {
    directory = ResolvePath(slash == 0 ? "/" : searchName.substr(0, slash));
    mask = searchName.substr(slash + 1);
  }
  return SearchSystemDirectory(directory, mask);
}

std::vector<DirectoryEntry> SearchSystemDirectory(const std::string& directory,
                                                  std::string_view mask) {
  std::vector<DirectoryEntry> entries;
  if (mask.empty()) return entries;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return entries;
  while (const dirent* e = readdir(dir)) {
    if (IsOwnName(e->d_name)) continue;
    const ProgramNameText name = ProgramName(e->d_name);
    if (!MatchMask(mask, name.name)) continue;
    const std::string full = (directory == "/" ? "/" : directory + "/") + e->d_name;
    entries.push_back({name.name, e->d_name, SystemIsDirectory(full)});
  }
  closedir(dir);
  // Names shown alike (stand-ins) keep the order of their own bytes.
  std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    if (a.name != b.name) return NameBefore(a.name, b.name);
    return a.systemName < b.systemName;
  });
  return entries;
}

}  // namespace kviro
