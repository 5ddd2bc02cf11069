#include "cli/program_load.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/output_file.h"
#include "core/path_names.h"
#include "core/program_file.h"
#include "core/texts.h"
#include "platform/cp865.h"
#include "platform/file_system.h"

namespace kviro::cli {

namespace {

constexpr size_t kLargestProgramText = 1 << 20;  // a program on standard input, at most

// Why a file could not be opened, in the words of the workbench's messages.
std::string OpenProblem(IoResult result) {
  switch (result) {
    case IoResult::FileNotFound:
      return Tr("filen findes ikke");
    case IoResult::PathNotFound:
      return Tr("katalogstien findes ikke");
    default:
      return Tr("filen kan ikke åbnes");
  }
}

// An argument opened for reading, and the system path of the file it led to.
struct OpenedArgument {
  IoResult result = IoResult::FileNotFound;
  std::string systemPath;
};

// Opens the file an argument names: by its own bytes, else (when they name nothing and the
// name converts exactly, with no "\" that Load would take for "/") as Load finds it.
OpenedArgument OpenArgument(const std::string& argument, TextFile& file) {
  const IoResult byBytes = OpenSystemTextForReading(argument, file);
  if (byBytes == IoResult::Ok) return {byBytes, argument};
  const bool missing = byBytes == IoResult::FileNotFound || byBytes == IoResult::PathNotFound;
  const ProgramNameText name = ProgramName(argument);
  if (missing && name.exact && argument.find('\\') == std::string::npos) {
    const std::string resolved = ResolvePath(name.name);
    if (resolved != argument && OpenSystemTextForReading(resolved, file) == IoResult::Ok) {
      return {IoResult::Ok, resolved};
    }
  }
  return {byBytes, argument};
}

}  // namespace

std::string ArgumentPath(std::string_view argument) {
  return ProgramName(argument).name;
}

LoadedProgram LoadProgramArgument(std::string_view argument) {
  LoadedProgram loaded;
  if (argument == "-") {
    const TextRead read = ReadTextArgument(argument, kLargestProgramText);
    if (!read.ok) {
      loaded.problem = read.problem.substr(read.problem.find(": ") + 2);
      return loaded;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(read.text.data());
    const ProgramFileRead program = ReadProgramBytes(bytes, read.text.size(), loaded.state);
    if (program.result != ProgramFileResult::Ok) {
      loaded.problem = Fill(Tr("data ikke brugbare: %1"), {ProgramFileProblem(program)});
      return loaded;
    }
    loaded.ok = true;
    return loaded;
  }
  std::string name(argument);
  // On the stack: a thread_local one has glibc register its destructor at a thread's first use,
  // and that aborts the process where the memory is short.
  TextFile file;
  OpenedArgument opened = OpenArgument(name, file);
  // As Load does, a name without an extension means a program file.
  if (opened.result == IoResult::FileNotFound && SplitPath(name).extension.empty()) {
    const OpenedArgument withExtension = OpenArgument(name + kProgramExtension, file);
    if (withExtension.result == IoResult::Ok) {
      opened = withExtension;
      name += kProgramExtension;
    }
  }
  if (opened.result != IoResult::Ok) {
    loaded.problem = OpenProblem(opened.result);
    return loaded;
  }
  loaded.systemPath = opened.systemPath;
  const ProgramFileRead read = ReadProgramFile(file, loaded.state);
  if (read.result != ProgramFileResult::Ok) {
    loaded.problem = Fill(Tr("data ikke brugbare: %1"), {ProgramFileProblem(read)});
    return loaded;
  }
  std::string shown = ArgumentPath(name);
  shown = AsciiUpper(shown);
  loaded.currentFileName = CurrentNameOf(shown);
  loaded.ok = true;
  return loaded;
}

std::string TooLargeProblem(size_t limit) {
  return Fill(Tr("for stor (over %1 byte)"), {std::to_string(limit)});
}

TextRead ReadTextArgument(std::string_view argument, size_t limit) {
  TextRead read;
  const std::string shown = argument == "-" ? Tr("standardinddata") : std::string(argument);
  if (argument == "-") {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
      if (read.text.size() + n > limit) {
        read.problem = shown + ": " + TooLargeProblem(limit);
        read.text.clear();
        return read;
      }
      read.text.append(buffer, n);
    }
    if (std::ferror(stdin)) {
      read.problem = shown + ": " + Tr("fejl under læsning");
      read.text.clear();
      return read;
    }
    read.ok = true;
    return read;
  }
  // On the stack: a thread_local one has glibc register its destructor at a thread's first use,
  // and that aborts the process where the memory is short.
  TextFile file;
  const OpenedArgument opened = OpenArgument(std::string(argument), file);
  if (opened.result != IoResult::Ok) {
    read.problem = shown + ": " + OpenProblem(opened.result);
    return read;
  }
  read.systemPath = opened.systemPath;
  for (int c = ReadFileByte(file); c >= 0; c = ReadFileByte(file)) {
    if (read.text.size() >= limit) {
      CloseTextFile(file);
      read.problem = shown + ": " + TooLargeProblem(limit);
      read.text.clear();
      return read;
    }
    read.text += static_cast<char>(c);
  }
  const bool failed = file.failed;
  CloseTextFile(file);
  if (failed) {
    read.problem = shown + ": " + Tr("fejl under læsning");
    read.text.clear();
    return read;
  }
  read.ok = true;
  return read;
}

bool IsSourceArgument(std::string_view argument) {
  const size_t slash = argument.find_last_of('/');
  const std::string_view last =
      slash == std::string_view::npos ? argument : argument.substr(slash + 1);
  return last.size() > 4 && SameIgnoringAsciiCase(last.substr(last.size() - 4), ".kvs");
}

SourceRead AssembleSourceArgument(std::string_view argument) {
  SourceRead source;
  const TextRead read = ReadTextArgument(argument, kLargestSourceBytes);
  if (!read.ok) {
    source.problem = read.problem;
    return source;
  }
  source.systemPath = read.systemPath;
  source.assembly = Assemble(read.text);
  return source;
}

namespace {

constexpr int kMostLinks = 40;  // links followed at most, as the system does

// The directory part of a path ("." for none, "/" for the root) and its last name.
struct PathParts {
  std::string directory;
  std::string last;
};

// Splits a path before its last "/".
PathParts SplitLast(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

std::string WriteTarget(const std::string& systemPath) {
  std::string path = systemPath;
  for (int links = 0; links < kMostLinks; ++links) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target) break;
    const std::string to(target, static_cast<size_t>(n));
    path = to[0] == '/' ? to : SplitLast(path).directory + "/" + to;
  }
  const PathParts parts = SplitLast(path);
  char* resolved = realpath(parts.directory.c_str(), nullptr);
  if (resolved == nullptr) return path;  // no such directory: nothing can be written there
  std::string directory = resolved;
  std::free(resolved);
  if (parts.last.empty() || parts.last == "." || parts.last == "..") {
    // A directory itself: the path resolves whole.
    char* whole = realpath(path.c_str(), nullptr);
    if (whole == nullptr) return path;
    directory = whole;
    std::free(whole);
    return directory;
  }
  return (directory == "/" ? "" : directory) + "/" + parts.last;
}

bool SameOutput(const std::string& a, const std::string& b) {
  return SamePlace(PlaceOf(a), PlaceOf(b));
}

OutputPlace PlaceOf(const std::string& systemPath) {
  OutputPlace out;
  out.target = WriteTarget(systemPath);
  out.identity = SystemFileIdentity(out.target);
  return out;
}

bool SamePlace(const OutputPlace& a, const OutputPlace& b) {
  return SameIgnoringAsciiCase(a.target, b.target) || SameFile(a.identity, b.identity);
}

bool NamesSource(const std::string& systemPath) {
  return IsSourceArgument(systemPath) || IsSourceArgument(WriteTarget(systemPath));
}

bool IsStandardInputFile(const std::string& systemPath) {
  struct stat in;
  if (fstat(STDIN_FILENO, &in) != 0 || !S_ISREG(in.st_mode)) return false;
  struct stat out;
  if (stat(WriteTarget(systemPath).c_str(), &out) != 0) return false;
  return out.st_dev == in.st_dev && out.st_ino == in.st_ino;
}

ArgumentSave SaveProgramArgument(std::string_view argument, const MachineState& state) {
  const WrittenOutput written = WriteOutputFile(std::string(argument), ProgramFileText(state));
  ArgumentSave save;
  save.safe = written.safe;
  save.replacing = written.replacing;
  switch (written.result) {
    case OutputResult::Ok:
      break;
    case OutputResult::CannotCreate:
      save.result = SaveResult::CannotCreate;
      break;
    case OutputResult::WriteFailed:
      save.result = SaveResult::WriteFailed;
      break;
  }
  return save;
}

std::string SaveProblem(std::string_view argument, const ArgumentSave& save) {
  switch (save.result) {
    case SaveResult::Ok:
      return "";
    case SaveResult::CannotCreate:
      return std::string(argument) + ": " + Tr("fejl ved skrivning på fil (kan ikke oprettes)");
    case SaveResult::WriteFailed:
      if (!save.safe) return std::string(argument) + ": " + Tr("fejl under skrivning på fil");
      return std::string(argument) + ": " +
             (save.replacing ? Tr("fejl under skrivning på fil (den gamle fil er uændret)")
                             : Tr("fejl under skrivning på fil (intet skrevet)"));
  }
  return "";
}

std::string Shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = DecodeUtf8(text, i);
    const bool control = c.ch < 0x20 || (c.ch >= 0x7F && c.ch < 0xA0);
    if (c.valid && !control) {
      out.append(text.substr(i, c.length));
    } else {
      for (size_t k = 0; k < (c.valid ? c.length : 1); ++k) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[i + k]));
        out += escaped;
      }
    }
    i += c.valid ? c.length : 1;
  }
  return out;
}

void Complain(std::string_view subcommand, const std::string& message) {
  // A name from the command line may hold characters that show as nothing or turn the text.
  const std::string shown = Shown(VisibleText(message));
  if (subcommand.empty()) {
    std::fprintf(stderr, "kviro: %s\n", shown.c_str());
  } else {
    std::fprintf(stderr, "kviro %.*s: %s\n", static_cast<int>(subcommand.size()), subcommand.data(),
                 shown.c_str());
  }
}

}  // namespace kviro::cli
