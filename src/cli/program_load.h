// Reading the program files and writing the texts the subcommands take from the command line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "machine/machine_state.h"

namespace kviro::cli {

// A program file read from a command-line argument.
struct LoadedProgram {
  MachineState state;
  std::string currentFileName;  // as Load would set CurrentFileName
  std::string problem;          // why it could not be read (Danish, without the name)
  bool ok = false;
};

// The file layer's name (code page 865) for a command-line argument (UTF-8); what the code page
// cannot hold, control characters included, becomes "?".
std::string ArgumentPath(std::string_view argument);

// Opens and reads a program file as Load does (a name without an extension that names no file
// is tried with ".KVR").
LoadedProgram LoadProgramArgument(std::string_view argument);

// A whole text file, or a Danish reason why it could not be read.
struct TextRead {
  std::string text;
  std::string problem;
  bool ok = false;
};

// Reads a text file named by a command-line argument ("-" is standard input), at most `limit`
// bytes.
TextRead ReadTextArgument(std::string_view argument, size_t limit);

// Saves the state as a program file the safe way; a Danish reason, empty when saved.
std::string SaveProgramArgument(std::string_view argument, const MachineState& state);

// Writes a message line on standard error: "kviro SUBCOMMAND: message" ("kviro: message" when
// the subcommand is empty).
void Complain(std::string_view subcommand, const std::string& message);

}  // namespace kviro::cli
