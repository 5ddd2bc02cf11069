// What the page's panels beside the screen ask of the workbench besides the teaching exports:
// the mnemonics the source editor sets off, the name rule for a source in the folder, and the
// program of a share link. Plain exports (never asyncified), called as Module._kviro_NAME(...)
// between key waits; texts are UTF-8 with a closing 0, handed in from kviro_alloc.
//
//   const char* kviro_mnemonics()
//     The thirteen mnemonics in opcode order, separated by blanks ("TOM STOP HENT ...").
//   int kviro_source_name_problem(const char* name)
//     Why a name cannot be a source's name in the folder: the OutsideNameProblem of the same
//     name as a program's, with ".KVS" (any letter case) where a program has ".KVR".
//   const char* kviro_program_file()
//     The program file of the memory and registers, as Save writes it.
//   int kviro_start_with_program(const uint8_t* bytes, int size)
//     Reads a program file's bytes and, when they are one, makes the next start begin with that
//     program in memory and registers and no file name. 0 when it will; otherwise the
//     ProgramFileResult that refused them (1 and on), or -1 for bytes out of any size.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/assembler.h"
#include "core/machine_state.h"
#include "core/program_file.h"
#include "workbench/files/outside_names.h"
#include "workbench/shell/app.h"

namespace kviro {

namespace {

constexpr size_t kLargestProgramFileBytes = 64 * 1024;  // far beyond any program file's 102 lines

// Whether a name ends in ".KVS" in any letter case behind at least one character.
bool SourceExtension(std::string_view name) {
  if (name.size() < 5) return false;
  const std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'k' && (ext[2] | 0x20) == 'v' &&
         (ext[3] | 0x20) == 's';
}

}  // namespace

}  // namespace kviro

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* kviro_mnemonics() {
  static std::string names;
  if (names.empty()) {
    for (int op = 0; op < kviro::kOpcodeCount; ++op) {
      if (op > 0) names += ' ';
      names += kviro::MnemonicName(op);
    }
  }
  return names.c_str();
}

EMSCRIPTEN_KEEPALIVE int kviro_source_name_problem(const char* name) {
  std::string given = name != nullptr ? name : "";
  if (kviro::SourceExtension(given)) {
    given.replace(given.size() - 4, 4, ".KVR");
    return static_cast<int>(kviro::CheckOutsideName(given));
  }
  const kviro::OutsideNameProblem problem = kviro::CheckOutsideName(given);
  // A program's name is no source's name.
  return static_cast<int>(
      problem == kviro::OutsideNameProblem::None ? kviro::OutsideNameProblem::NotProgram : problem);
}

EMSCRIPTEN_KEEPALIVE const char* kviro_program_file() {
  static std::string text;
  text = kviro::ProgramFileText(kviro::Machine);
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int kviro_start_with_program(const uint8_t* bytes, int size) {
  if (bytes == nullptr || size < 0 || static_cast<size_t>(size) > kviro::kLargestProgramFileBytes) {
    return -1;
  }
  kviro::MachineState state;
  const kviro::ProgramFileRead read =
      kviro::ReadProgramBytes(bytes, static_cast<size_t>(size), state);
  if (read.result != kviro::ProgramFileResult::Ok) return static_cast<int>(read.result);
  kviro::SetStartingProgram(state, "", "");
  return 0;
}

}  // extern "C"
