// What the page's panels beside the screen ask of the workbench besides the teaching exports:
// the mnemonics the source editor sets off, the name rule for a source in the folder, the
// program of a share link, and the work the page carries over when it loads itself again. Plain
// exports (never asyncified), called as Module._kviro_NAME(...) between key waits; texts are UTF-8
// with a closing 0, handed in from kviro_alloc.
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
//   const char* kviro_current_name()
//     The current file's name as the workbench shows it ("" when the program has none).
//   const char* kviro_kept_program_file()
//     The program file of the memory and registers as last loaded, saved or started.
//   int kviro_start_with_carried(const uint8_t* program, int size, const uint8_t* kept,
//                                int keptSize, const char* name, const char* systemPath)
//     Makes the next start begin where the page left off before it loaded itself again: the
//     program in memory and registers, the current file (its name and the path kviro_current_file
//     gave), and the kept program that tells unsaved work. 0 when it will, else the
//     ProgramFileResult that refused one of the files. Called only while no workbench runs:
//     the next start notes the kept program.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/assembler.h"
#include "core/machine_state.h"
#include "core/program_file.h"
#include "workbench/files/current_file.h"
#include "workbench/files/kept_program.h"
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

// Whether bytes handed in can be a program file at all.
bool ProgramFileSized(const uint8_t* bytes, int size) {
  return bytes != nullptr && size >= 0 && static_cast<size_t>(size) <= kLargestProgramFileBytes;
}

// Reads a program file carried over a reload; Ok when its bytes are one.
ProgramFileResult ReadCarried(const uint8_t* bytes, int size, MachineState& state) {
  if (!ProgramFileSized(bytes, size)) return ProgramFileResult::ReadError;
  return ReadProgramBytes(bytes, static_cast<size_t>(size), state).result;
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
  if (!kviro::ProgramFileSized(bytes, size)) return -1;
  kviro::MachineState state;
  const kviro::ProgramFileRead read =
      kviro::ReadProgramBytes(bytes, static_cast<size_t>(size), state);
  if (read.result != kviro::ProgramFileResult::Ok) return static_cast<int>(read.result);
  kviro::SetStartingProgram(state, "", "");
  return 0;
}

EMSCRIPTEN_KEEPALIVE const char* kviro_current_name() {
  return kviro::CurrentFileName.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* kviro_kept_program_file() {
  static std::string text;
  text = kviro::ProgramFileText(kviro::KeptMachine());
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE int kviro_start_with_carried(const uint8_t* program, int size,
                                                  const uint8_t* kept, int keptSize,
                                                  const char* name, const char* systemPath) {
  kviro::MachineState state;
  kviro::MachineState keptState;
  kviro::ProgramFileResult result = kviro::ReadCarried(program, size, state);
  if (result == kviro::ProgramFileResult::Ok)
    result = kviro::ReadCarried(kept, keptSize, keptState);
  if (result != kviro::ProgramFileResult::Ok) return static_cast<int>(result);
  kviro::SetStartingProgram(state, name != nullptr ? name : "",
                            systemPath != nullptr ? systemPath : "");
  kviro::KeepAtNextStart(keptState);
  return 0;
}

}  // extern "C"
