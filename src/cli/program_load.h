// Reading the program files and writing the texts the subcommands take from the command line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "core/assembler.h"
#include "core/machine_state.h"
#include "core/program_file.h"
#include "platform/file_system.h"

namespace kviro::cli {

// A command-line argument is a path in the system's own bytes: a file is opened and written
// under exactly those bytes. Only where they name nothing is a name that the code page holds
// exactly looked up as Load looks it up, without regard to letter case.

// A program file read from a command-line argument.
struct LoadedProgram {
  MachineState state;
  std::string currentFileName;  // as Load would set CurrentFileName
  std::string systemPath;       // the file that was read
  std::string problem;          // why it could not be read (Danish, without the name)
  bool ok = false;
};

// The program's form (code page 865) of a command-line argument, for showing it as the
// workbench shows a name: what the code page cannot hold, control characters included, becomes
// "?". Never used to open or write a file.
std::string ArgumentPath(std::string_view argument);

// Opens and reads a program file as Load does (a name without an extension that names no file
// is tried with ".KVR"); "-" reads it from standard input.
LoadedProgram LoadProgramArgument(std::string_view argument);

// A whole text file, or a Danish reason why it could not be read.
struct TextRead {
  std::string text;
  std::string systemPath;  // the file that was read; empty for standard input
  std::string problem;
  bool ok = false;
};

// Why a text longer than `limit` bytes is refused unread (Danish, without the name).
std::string TooLargeProblem(size_t limit);

// Reads a text file named by a command-line argument ("-" is standard input), at most `limit`
// bytes.
TextRead ReadTextArgument(std::string_view argument, size_t limit);

// Whether an argument names an assembler source: its last component ends in ".kvs" (in any
// letter case).
bool IsSourceArgument(std::string_view argument);

// An assembler source read from a command-line argument and assembled.
struct SourceRead {
  Assembly assembly;       // errors and warnings included
  std::string systemPath;  // the file that was read; empty for standard input
  std::string problem;     // why it could not be read (Danish, with the name); "" when read
};

constexpr size_t kLargestSourceBytes = 1 << 20;  // a larger source is refused unread

// Reads a source ("-" is standard input) and assembles it.
SourceRead AssembleSourceArgument(std::string_view argument);

// Where a write to a system path lands: the path its symbolic links lead to (a dangling one's
// too), its directory made absolute and free of links, "." and "..", then its last name. Two
// outputs whose targets are equal are one file, whether it exists yet or not.
std::string WriteTarget(const std::string& systemPath);

// Whether two outputs are one file: the same target, the same target but for the letter case
// (one file where the file system ignores case), or two names of one existing file.
bool SameOutput(const std::string& a, const std::string& b);

// Where an output lands, looked up once for comparing it with many others.
struct OutputPlace {
  std::string target;  // as WriteTarget gives it
  FileIdentity identity;
};

// Looks up where an output lands.
OutputPlace PlaceOf(const std::string& systemPath);

// Whether two outputs looked up are one file, as SameOutput tells.
bool SamePlace(const OutputPlace& a, const OutputPlace& b);

// Whether an output lands on an assembler source: its name, or the name its links lead to,
// ends in ".kvs" (in any letter case).
bool NamesSource(const std::string& systemPath);

// Whether a write to a system path would replace the plain file that standard input reads.
bool IsStandardInputFile(const std::string& systemPath);

// A save of a program file, and whether a file was there before it.
struct ArgumentSave {
  SaveResult result = SaveResult::Ok;
  bool safe = false;       // written the safe way: on failure the old file is as it was
  bool replacing = false;  // a file of that name existed
};

// Saves the state as a program file where the argument names it, as every output is written
// (cli/output_file.h): the safe way, or through standard output, to a device or a pipe.
ArgumentSave SaveProgramArgument(std::string_view argument, const MachineState& state);

// The Danish message for a save that failed ("" for Ok).
std::string SaveProblem(std::string_view argument, const ArgumentSave& save);

// A text as it may reach a terminal: control characters (C0, DEL, C1) and bytes that are not
// UTF-8 are written as "\xNN", so no name or line from a file can act on the terminal.
std::string Shown(std::string_view text);

// Writes a message line on standard error: "kviro SUBCOMMAND: message" ("kviro: message" when
// the subcommand is empty), shown safely: characters that show as nothing or change the text's
// direction as <U+XXXX> (VisibleText), control characters as Shown writes them.
void Complain(std::string_view subcommand, const std::string& message);

}  // namespace kviro::cli
