// Entry point: the options, the terminal backend and the program.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/program_load.h"
#include "cli/subcommands.h"
#include "core/texts.h"
#include "core/value_formats.h"
#include "platform/terminal.h"
#include "terminal/curses_terminal.h"
#include "workbench/host/host_services.h"
#include "workbench/machine/run_engine.h"
#include "workbench/printing/listing.h"
#include "workbench/shell/app.h"

namespace {

// What the command line asks for.
struct Options {
  bool help = false;
  bool version = false;
  bool mono = false;
  bool history = false;  // Backspace in Steprun undoes the last instruction
  // Kept apart from printer so that main calls SetPrinterTarget just when the option was given;
  // the string alone could not tell an empty target from none.
  bool printerGiven = false;
  std::string printer;
  uint32_t speed = kviro::kFastestRun;  // instructions per second of Run
  std::string program;                  // a program file to start with, empty when none
};

// Prints the usage text to a stream.
void PrintUsage(std::FILE* out) {
  const std::string usage = kviro::Fill(
      kviro::Tr("Brug: kviro [--help] [--version] [--mono] [--history] [--printer MÅL]\n"
                "            [--speed N] [--lang SPROG] [PROGRAM]\n"
                "\n"
                "KVIRO er en undervisningssimulator af en lille decimal datamaskine: 100\n"
                "lagerceller med fortegn og fire cifre, en akkumulator A og en programtæller P.\n"
                "\n"
                "Taster:\n"
                "  Venstre/Højre, Enter   vælg og udfør et menupunkt (eller dets forbogstav)\n"
                "  ESC                    tilbage; i hovedmenuen: afslut\n"
                "  Op/Ned, PgUp/PgDn      rul lagervinduet 1 eller 16 celler\n"
                "  Ctrl+PgUp/Ctrl+PgDn    til første eller sidste side af lageret\n"
                "  F1                     vis eller skjul instruktionstabellen\n"
                "  Run: MELLEMRUM pause/fortsæt, ESC stop; Steprun: MELLEMRUM et skridt\n"
                "\n"
                "Tilvalg:\n"
                "  --help            denne tekst\n"
                "  --version         programmets version og sprog\n"
                "  --mono            sort-hvid skærm (også når NO_COLOR er sat)\n"
                "  --history         Steprun: Backspace fortryder den sidste ordre (A, P,\n"
                "                    lageret, skærmen); mindst 10000 ordrer tilbage\n"
                "  --printer MÅL     hvor Print sender udskriften: en sti (der skrives i\n"
                "                    forlængelse), eller \"|kommando argumenter\"\n"
                "                    (standard: \"|lp\", når lp findes på PATH, ellers\n"
                "                    filen KVIRO.PRN i mappen, hvor kviro startes;\n"
                "                    her: %1)\n"
                "  --speed N         Run viser hver ordre, N ordrer i sekundet (1..1000000;\n"
                "                    standard: så hurtigt som muligt)\n"
                "  --lang SPROG      sproget, også for underkommandoerne (%2; også:\n"
                "                    kviro --lang en run ...); uden det KVIRO_LANG, ellers\n"
                "                    sproget i LC_ALL, LC_MESSAGES eller LANG, ellers da\n"
                "\n"
                "Terminalen skal være mindst 80x24 tegn.\n"
                "\n"),
      {kviro::DefaultPrinterDescription(), kviro::LanguageList()});
  std::fputs(usage.c_str(), out);
  std::fputs(kviro::cli::SubcommandOverview(), out);
}

// Reports a command line error with the usage; the exit code for it.
int UsageError(const std::string& message) {
  // A name from the command line may hold characters that show as nothing or turn the text.
  kviro::cli::Complain("", message);
  PrintUsage(stderr);
  return 2;
}

// Reads the command line into options; 0, or the exit code of an error. As in the subcommands,
// -h and --help before "--" ask for the help wherever they stand, a value of its own that looks
// like an option is never taken, an option is given once, and "--" ends the options.
int ParseOptions(int argc, char** argv, Options& options) {
  // The language first, so that the help and every message speak it.
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    const kviro::cli::LanguageOption o = kviro::cli::TakeLanguageOption(argc, argv, i);
    if (!o.found) continue;
    if (o.problem.empty()) kviro::SetLanguage(o.code);
    break;
  }
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    if (kviro::cli::IsHelpOption(argv[i])) {
      options.help = true;
      return 0;
    }
  }
  kviro::cli::GivenOptions given;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || !(arg.size() > 1 && arg[0] == '-')) {
      if (!options.program.empty()) {
        return UsageError(kviro::Fill(kviro::Tr("kun ét PROGRAM: %1"), {arg}));
      }
      if (!optionsEnded && kviro::cli::IsSubcommand(arg)) {
        return UsageError(kviro::Fill(
            kviro::Tr("underkommandoen %1 skal stå først: kviro %1 ... (et PROGRAM med det "
                      "navn: ./%1)"),
            {arg}));
      }
      options.program = arg;
      continue;
    }
    const std::string name(arg.substr(0, arg.find('=')));
    if (!kviro::cli::NoteOption(given, name)) {
      return UsageError(kviro::Fill(kviro::Tr("%1 kan kun gives én gang"), {name}));
    }
    if (arg == "--version") {
      options.version = true;
    } else if (arg == "--mono") {
      options.mono = true;
    } else if (arg == "--history") {
      options.history = true;
    } else if (name == "--lang") {
      const kviro::cli::LanguageOption o = kviro::cli::TakeLanguageOption(argc, argv, i);
      if (!o.problem.empty()) return UsageError(o.problem);
      i = o.next - 1;
    } else if (name == "--printer" || name == "--speed") {
      const kviro::cli::OptionValue o = kviro::cli::TakeOption(argc, argv, i, name);
      if (o.result != kviro::cli::OptionResult::Ok) {
        return UsageError(name == "--printer" ? kviro::Tr("--printer mangler sit MÅL")
                                              : kviro::Tr("--speed mangler sit N"));
      }
      i = o.next - 1;
      if (name == "--printer") {
        options.printerGiven = true;
        options.printer = std::string(o.value);
        continue;
      }
      const kviro::StepCount count = kviro::ParseStepCount(o.value);
      if (!count.ok || count.value < 1 || count.value > kviro::kMostRunSpeed) {
        return UsageError(kviro::Fill(
            kviro::Tr("--speed tager et helt tal fra 1 til 1000000, ikke %1"), {o.value}));
      }
      options.speed = static_cast<uint32_t>(count.value);
    } else {
      return UsageError(kviro::Fill(kviro::Tr("ukendt tilvalg: %1"), {arg}));
    }
  }
  return 0;
}

// The languages there are, each by its code and its own name: "da (Dansk), en (English)".
std::string LanguageNames() {
  std::string names;
  for (const kviro::LanguageInfo& language : kviro::Languages()) {
    if (!names.empty()) names += ", ";
    names += std::string(language.code) + " (" + std::string(language.name) + ")";
  }
  return names;
}

// Whether NO_COLOR asks for a picture without colours.
bool NoColourRequested() {
  const char* value = std::getenv("NO_COLOR");
  // An empty NO_COLOR counts as unset, while any other value, even 0, asks for no colours.
  return value != nullptr && value[0] != '\0';
}

}  // namespace

// Parses the options, brings up the terminal and runs the program.
int main(int argc, char** argv) {
  // The environment's language before anything sets a locale of its own.
  kviro::SetLanguage(kviro::LanguageFromEnvironment());
  if (argc >= 2 && kviro::cli::IsSubcommand(argv[1])) {
    return kviro::cli::RunSubcommand(argc - 1, argv + 1);
  }
  // "kviro --lang en run ...": the language for the subcommand after it. As everywhere, the
  // first one chooses, a second is a mistake, and asking for help wins over a mistake.
  if (argc >= 2 && kviro::cli::IsLanguageOption(argv[1])) {
    std::string problem;
    int next = 1;
    while (next < argc && kviro::cli::IsLanguageOption(argv[next])) {
      const bool first = next == 1;
      const kviro::cli::LanguageOption o = kviro::cli::TakeLanguageOption(argc, argv, next);
      if (problem.empty()) {
        problem =
            first ? o.problem : kviro::Fill(kviro::Tr("%1 kan kun gives én gang"), {"--lang"});
      }
      if (first && o.problem.empty()) kviro::SetLanguage(o.code);
      next = o.next;
    }
    if (next < argc && kviro::cli::IsSubcommand(argv[next])) {
      bool helpAsked = false;
      for (int i = next + 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        helpAsked |= kviro::cli::IsHelpOption(argv[i]);
      }
      if (!problem.empty() && !helpAsked) {
        kviro::cli::Complain("", problem);
        return 2;
      }
      return kviro::cli::RunSubcommand(argc - next, argv + next, true);
    }
  }
  Options options;
  if (int error = ParseOptions(argc, argv, options); error != 0) return error;
  if (options.help || options.version) {
    if (options.help) {
      PrintUsage(stdout);
    } else {
      std::printf("kviro " KVIRO_VERSION "\n%s\n",
                  kviro::Fill(kviro::Tr("Sprog: %1"), {LanguageNames()}).c_str());
    }
    // A text that could not be written is no success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      kviro::cli::Complain("", kviro::Tr("fejl ved skrivning på standarduddata"));
      return 1;
    }
    return 0;
  }
  if (options.printerGiven) kviro::SetPrinterTarget(options.printer);
  kviro::SetRunSpeed(options.speed);
  kviro::SetStepHistory(options.history);
  if (!options.program.empty()) {
    const kviro::cli::LoadedProgram program = kviro::cli::LoadProgramArgument(options.program);
    if (!program.ok) {
      kviro::cli::Complain("", options.program + ": " + program.problem);
      return 1;
    }
    kviro::SetStartingProgram(program.state, program.currentFileName, program.systemPath);
  }

  bool monochrome = options.mono || NoColourRequested();
  switch (kviro::StartCursesTerminal(monochrome)) {
    case kviro::TerminalStart::Ok:
      break;
    case kviro::TerminalStart::NotATerminal:
      std::fprintf(stderr, "kviro: %s\n",
                   kviro::Tr("standardinddata og standarduddata skal være en terminal"));
      return 1;
    case kviro::TerminalStart::Unusable: {
      const char* term = std::getenv("TERM");
      std::fprintf(stderr, "kviro: %s\n",
                   kviro::Fill(kviro::Tr("terminalen kan ikke bruges (TERM=%1)"),
                               {term != nullptr ? term : ""})
                       .c_str());
      return 1;
    }
  }

  kviro::HostDisplayKind = kviro::CursesTerminalHasColour() ? 0 : 1;
  kviro::Terminal = kviro::CursesTerminalDevice();
  int code = kviro::RunKviro();
  kviro::EndCursesTerminal();
  std::printf("%s\n", kviro::Tr("KVIRO afsluttet"));
  std::fflush(stdout);
  return code;
}
