// `kviro asm` and `kviro dis`: assembler source to a program file and back.
#include <cstdio>
#include <string>

#include "cli/program_load.h"
#include "cli/subcommands.h"
#include "core/assembler.h"
#include "core/path_names.h"
#include "core/texts.h"
#include "platform/cp865.h"
#include "platform/file_system.h"

namespace kviro::cli {

namespace {

constexpr int kExitFailed = 1;

// The program file named after a source: its extension replaced by ".KVR".
std::string ProgramNameFor(const std::string& source) {
  const size_t slash = source.find_last_of('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = source.rfind('.');
  // A leading dot (a hidden file) is part of the name, not the start of an extension.
  if (dot == std::string::npos || dot <= start) return source + kProgramExtension;
  return source.substr(0, dot) + kProgramExtension;
}

}  // namespace

std::string AsmErrorsLine(size_t errors) {
  return "kviro asm: " + Fill(TrN("%1 fejl; intet skrevet", errors), {std::to_string(errors)});
}

int AsmCommand(int argc, char** args) {
  std::string source;
  std::string output;
  bool sourceGiven = false;
  bool optionsEnded = false;
  GivenOptions given;
  for (int i = 1; i < argc;) {
    const std::string_view arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      ++i;
    } else if (optionsEnded) {
      if (sourceGiven) return UsageError("asm", Fill(Tr("kun én KILDE: %1"), {arg}));
      source = arg;
      sourceGiven = true;
      ++i;
    } else if (const OptionValue o = TakeOption(argc, args, i, "-o");
               o.result != OptionResult::NotThisOption) {
      i = o.next;
      if (o.result == OptionResult::MissingValue || o.value.empty())
        return UsageError("asm", Tr("-o mangler sit PROGRAM"));
      if (!NoteOption(given, "-o"))
        return UsageError("asm", Tr("-o/--output kan kun gives én gang"));
      output = o.value;
    } else if (const OptionValue o = TakeOption(argc, args, i, "--output");
               o.result != OptionResult::NotThisOption) {
      i = o.next;
      if (o.result == OptionResult::MissingValue || o.value.empty())
        return UsageError("asm", Tr("--output mangler sit PROGRAM"));
      if (!NoteOption(given, "-o"))
        return UsageError("asm", Tr("-o/--output kan kun gives én gang"));
      output = o.value;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("asm", Fill(Tr("ukendt tilvalg: %1"), {arg}));
    } else {
      if (sourceGiven) return UsageError("asm", Fill(Tr("kun én KILDE: %1"), {arg}));
      source = arg;
      sourceGiven = true;
      ++i;
    }
  }
  if (!sourceGiven) return UsageError("asm", Tr("KILDE mangler"));
  if (output.empty()) {
    if (source == "-") return UsageError("asm", Tr("kilde fra standardinddata kræver -o PROGRAM"));
    output = ProgramNameFor(source);
  }
  const TextRead read = ReadTextArgument(source, kLargestSourceBytes);
  if (!read.ok) {
    Complain("asm", read.problem);
    return kExitFailed;
  }
  // The output must not be the source under any name: another spelling of its path, a link
  // to it, or another name of the same file. A name that differs from the source's only in
  // letter case is refused too: on a file system that ignores case it is the same file.
  if (source != "-" && output != "-" &&
      (SameOutput(output, read.systemPath) || SameIgnoringAsciiCase(source, output))) {
    return UsageError("asm", Fill(Tr("PROGRAM må ikke være KILDE: %1"), {output}));
  }
  if (source == "-" && output != "-" && IsStandardInputFile(output)) {
    return UsageError("asm",
                      Fill(Tr("PROGRAM må ikke være filen på standardinddata: %1"), {output}));
  }
  // A program file under a source's name would replace that source, and be read as one.
  if (output != "-" && NamesSource(output)) {
    return UsageError("asm", Fill(Tr("PROGRAM må ikke være en kilde (*.kvs): %1"), {output}));
  }
  const Assembly assembly = Assemble(read.text);
  if (!assembly.errors.empty()) {
    const std::string shown = source == "-" ? "<stdin>" : source;
    for (const SourceError& e : assembly.errors) {
      std::fprintf(stderr, "%s\n", Shown(VisibleText(ErrorLine(shown, e))).c_str());
    }
    std::fprintf(stderr, "%s\n", AsmErrorsLine(assembly.errors.size()).c_str());
    return kExitFailed;
  }
  // Warnings are told; the program file is written all the same.
  const std::string shownSource = source == "-" ? "<stdin>" : source;
  for (const SourceError& w : assembly.warnings) {
    std::fprintf(stderr, "%s\n", Shown(VisibleText(ErrorLine(shownSource, w))).c_str());
  }
  if (output == "-") {
    const std::string text = ProgramFileText(assembly.state);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
      Complain("asm", Tr("fejl ved skrivning på standarduddata"));
      return kExitFailed;
    }
    return 0;
  }
  const ArgumentSave saved = SaveProgramArgument(output, assembly.state);
  if (saved.result != SaveResult::Ok) {
    Complain("asm", SaveProblem(output, saved));
    return kExitFailed;
  }
  return 0;
}

int DisCommand(int argc, char** args) {
  std::string program;
  bool programGiven = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return UsageError("dis", Fill(Tr("ukendt tilvalg: %1"), {arg}));
    }
    if (programGiven) return UsageError("dis", Fill(Tr("kun ét PROGRAM: %1"), {arg}));
    program = arg;
    programGiven = true;
  }
  if (!programGiven) return UsageError("dis", Tr("PROGRAM mangler"));
  const LoadedProgram loaded = LoadProgramArgument(program);
  if (!loaded.ok) {
    Complain("dis", program + ": " + loaded.problem);
    return kExitFailed;
  }
  // The title is a comment line: a name with a line end in it would end the comment.
  const std::string text = Disassemble(loaded.state, Shown(VisibleText("kviro dis " + program)));
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    Complain("dis", Tr("fejl ved skrivning på standarduddata"));
    return kExitFailed;
  }
  return 0;
}

}  // namespace kviro::cli
