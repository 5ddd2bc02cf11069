// Feeds arbitrary bytes to the name handling: UTF-8 decoding, the conversion between the
// system's names and the code page, the path split, the case-insensitive resolution in a real
// directory and the mask matching. The input is a system name, a zero byte and a typed text.
// Properties: a conversion that is exact goes back to the same bytes; a name that does not
// convert exactly is matched only by its own bytes; no converted name holds a control
// character; the split keeps every character; a mask matches itself and ignores case.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/path_names.h"
#include "platform/cp865.h"
#include "platform/file_system.h"

namespace {

using namespace kviro;

// Checks one decoded character against the UTF-8 rules.
void CheckDecoding(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const Utf8Char c = DecodeUtf8(bytes, i);
    if (c.length == 0 || c.length > 4 || i + c.length > bytes.size()) abort();
    if (c.valid) {
      if (c.ch > 0x10FFFF || (c.ch >= 0xD800 && c.ch <= 0xDFFF)) abort();
      std::string again;
      AppendUtf8(again, c.ch);  // the shortest form: an overlong one is never valid
      if (again != bytes.substr(i, c.length)) abort();
    }
    i += c.length;
  }
}

// The conversion of a system name: exact ones go back to the same bytes, and no name shown
// holds a control character.
void CheckConversion(std::string_view systemName) {
  const ProgramNameText converted = ProgramName(systemName);
  for (char c : converted.name) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 32 || byte == 127) abort();
  }
  if (converted.exact && systemName.find('\\') == std::string_view::npos &&
      SystemPath(converted.name) != systemName) {
    abort();
  }
  if (!converted.exact && converted.name.find('?') == std::string::npos) abort();
}

// The reverse: a name typed in the code page reaches the system and comes back unchanged.
void CheckTypedName(std::string_view typed) {
  for (char c : typed) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 32 || byte == 127 || c == '/' || c == '\\') return;
  }
  const ProgramNameText back = ProgramName(SystemPath(typed));
  if (!back.exact || back.name != typed) abort();
}

// The split keeps every character in its order.
void CheckSplit(const std::string& name) {
  const SplitName split = SplitPath(name);
  if (split.directory + split.base + split.extension != name) abort();
}

// A text without wildcards matches itself, in any letter case; "*" matches everything.
void CheckMask(std::string_view mask, std::string_view name) {
  MatchMask(mask, name);  // must end, and quickly, whatever the mask
  if (!MatchMask("*", name)) abort();
  if (mask.find_first_of("*?") == std::string_view::npos) {
    if (!MatchMask(mask, mask)) abort();
    std::string upper(mask);
    upper = AsciiUpper(upper);
    if (!MatchMask(upper, mask) || !MatchMask(mask, upper)) abort();
  }
}

// The scratch directory the resolution is tried in, made once per process as
// /tmp/kviro-fuzz-names-PID. libFuzzer ends without running exit handlers, so each run first
// removes the (empty) directories of runs whose process is gone.
const std::string& ScratchDirectory() {
  static const std::string directory = [] {
    const std::string prefix = "kviro-fuzz-names-";
    if (DIR* tmp = opendir("/tmp")) {
      while (const dirent* e = readdir(tmp)) {
        const std::string name = e->d_name;
        if (!name.starts_with(prefix)) continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
          rmdir(("/tmp/" + name).c_str());
        }
      }
      closedir(tmp);
    }
    const std::string path = "/tmp/" + prefix + std::to_string(getpid());
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) abort();
    return path;
  }();
  return directory;
}

// Makes a file under the system name and resolves the typed name beside it: the file is found
// only by its own bytes or, when its name converts exactly, by a name equal to it ignoring case.
void CheckResolution(std::string_view systemName, std::string_view typed) {
  if (systemName.empty() || systemName.size() > 200 || typed.size() > 200) return;
  if (systemName == "." || systemName == "..") return;
  if (systemName.find('/') != std::string_view::npos) return;
  const std::string& directory = ScratchDirectory();
  const std::string file = directory + "/" + std::string(systemName);
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return;
  close(fd);
  const std::string resolved = ResolvePath(directory + "/" + std::string(typed));
  if (resolved == file) {
    const ProgramNameText converted = ProgramName(systemName);
    const bool literal = SystemPath(typed) == systemName;
    const bool folded = converted.exact && SameNameIgnoringCase(converted.name, typed);
    if (!literal && !folded) abort();
  }
  unlink(file.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t zero = input.find('\0');
  const std::string_view systemName = input.substr(0, zero);
  const std::string_view typed = zero == std::string_view::npos ? "" : input.substr(zero + 1);
  CheckDecoding(input);
  CheckConversion(systemName);
  CheckTypedName(typed);
  CheckSplit(std::string(typed));
  CheckMask(typed, ProgramName(systemName).name);
  if (typed.find('\0') == std::string_view::npos) CheckResolution(systemName, typed);
  return 0;
}
