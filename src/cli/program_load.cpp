#include "cli/program_load.h"

#include "files/path_names.h"
#include "files/program_file.h"
#include "platform/file_system.h"

namespace kviro::cli {

namespace {

// Why a file could not be opened, in the words of the workbench's messages.
std::string OpenProblem(IoResult result) {
  switch (result) {
    case IoResult::FileNotFound:
      return "filen findes ikke";
    case IoResult::PathNotFound:
      return "katalogstien findes ikke";
    default:
      return "filen kan ikke åbnes";
  }
}

}  // namespace

std::string ArgumentPath(std::string_view argument) {
  return ProgramName(argument).name;
}

LoadedProgram LoadProgramArgument(std::string_view argument) {
  LoadedProgram loaded;
  std::string path = ArgumentPath(argument);
  static thread_local TextFile file;
  // A name the code page cannot hold is opened by its own bytes, never through its stand-ins.
  const bool exact = ProgramName(argument).exact;
  const auto open = [&](const std::string& suffix) {
    return exact ? OpenTextForReading(path + suffix, file)
                 : OpenSystemTextForReading(std::string(argument) + suffix, file);
  };
  IoResult opened = open("");
  // As Load does, a name without an extension means a program file.
  if (opened == IoResult::FileNotFound && SplitPath(path).extension.empty()) {
    const IoResult withExtension = open(".KVR");
    if (withExtension == IoResult::Ok) {
      opened = withExtension;
      path += ".KVR";
    }
  }
  if (opened != IoResult::Ok) {
    loaded.problem = OpenProblem(opened);
    return loaded;
  }
  const ProgramFileRead read = ReadProgramFile(file, loaded.state);
  if (read.result != ProgramFileResult::Ok) {
    loaded.problem = "data ikke brugbare: " + ProgramFileProblem(read);
    return loaded;
  }
  std::string name = path;
  CapitaliseAsciiLetters(name);
  loaded.currentFileName = CurrentNameOf(name);
  loaded.ok = true;
  return loaded;
}

TextRead ReadTextArgument(std::string_view argument, size_t limit) {
  TextRead read;
  const std::string shown = argument == "-" ? "standardinddata" : std::string(argument);
  if (argument == "-") {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
      if (read.text.size() + n > limit) {
        read.problem = shown + ": for stor (over " + std::to_string(limit) + " byte)";
        read.text.clear();
        return read;
      }
      read.text.append(buffer, n);
    }
    if (std::ferror(stdin)) {
      read.problem = shown + ": fejl under læsning";
      read.text.clear();
      return read;
    }
    read.ok = true;
    return read;
  }
  static thread_local TextFile file;
  const IoResult opened = ProgramName(argument).exact
                              ? OpenTextForReading(ArgumentPath(argument), file)
                              : OpenSystemTextForReading(std::string(argument), file);
  if (opened != IoResult::Ok) {
    read.problem = shown + ": " + OpenProblem(opened);
    return read;
  }
  for (int c = ReadFileByte(file); c >= 0; c = ReadFileByte(file)) {
    if (read.text.size() >= limit) {
      CloseTextFile(file);
      read.problem = shown + ": for stor (over " + std::to_string(limit) + " byte)";
      read.text.clear();
      return read;
    }
    read.text += static_cast<char>(c);
  }
  const bool failed = file.failed;
  CloseTextFile(file);
  if (failed) {
    read.problem = shown + ": fejl under læsning";
    read.text.clear();
    return read;
  }
  read.ok = true;
  return read;
}

std::string SaveProgramArgument(std::string_view argument, const MachineState& state) {
  // Written under its stand-ins, such a name would make or overwrite another file.
  if (!ProgramName(argument).exact) {
    return std::string(argument) +
           ": fejl ved skrivning på fil (navnet har tegn, der ikke kan bruges)";
  }
  switch (SaveProgramFile(ArgumentPath(argument), state)) {
    case SaveResult::Ok:
      return "";
    case SaveResult::CannotCreate:
      return std::string(argument) + ": fejl ved skrivning på fil (kan ikke oprettes)";
    case SaveResult::WriteFailed:
      return std::string(argument) + ": fejl under skrivning på fil (den gamle fil er uændret)";
  }
  return "";
}

void Complain(std::string_view subcommand, const std::string& message) {
  if (subcommand.empty()) {
    std::fprintf(stderr, "kviro: %s\n", message.c_str());
  } else {
    std::fprintf(stderr, "kviro %.*s: %s\n", static_cast<int>(subcommand.size()), subcommand.data(),
                 message.c_str());
  }
}

}  // namespace kviro::cli
