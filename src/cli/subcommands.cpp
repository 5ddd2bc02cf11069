/*
 * Picks the command that handles a command line and holds the option, help and error helpers for
 * it. RunSubcommand looks for a help request first, and only then passes the whole argument array
 * on, name included. TakeOption reads an option without recording it and NoteOption records a name
 * without reading a value, so refusing a repeated option takes both calls.
 */
#include "cli/subcommands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/program_load.h"
#include "platform/file_system.h"

namespace kviro::cli {

bool IsSubcommand(std::string_view name) {
  return name == "run" || name == "test" || name == "asm" || name == "dis" || name == "help";
}

int UsageError(std::string_view subcommand, const std::string& message) {
  Complain(subcommand, message);
  // The precision bounds the print, since a string_view need not end in a zero byte.
  std::fprintf(stderr, "Se: kviro help %.*s\n", static_cast<int>(subcommand.size()),
               subcommand.data());
  return 2;
}

bool IsHelpOption(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

bool NoteOption(GivenOptions& given, std::string_view name) {
  for (const std::string& n : given.names) {
    if (n == name) return false;
  }
  given.names.emplace_back(name);
  return true;
}

bool LooksLikeOption(std::string_view arg) {
  if (arg.starts_with("--")) return true;
  return arg.size() > 1 && arg[0] == '-' &&
         ((arg[1] >= 'a' && arg[1] <= 'z') || (arg[1] >= 'A' && arg[1] <= 'Z'));
}

OptionValue TakeOption(int argc, char** args, int i, std::string_view name) {
  const std::string_view arg = args[i];
  if (arg == name) {
    if (i + 1 >= argc || LooksLikeOption(args[i + 1]))
      return {{}, OptionResult::MissingValue, i + 1};
    return {args[i + 1], OptionResult::Ok, i + 2};
  }
  // The "=" must follow the name directly: for "--trace", "--trace=f" gives "f", "--trace=" gives
  // an empty value and "--tracer=f" is no match.
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    return {arg.substr(name.size() + 1), OptionResult::Ok, i + 1};
  }
  // No match leaves next at 0, so next is an index to continue from only for the other results.
  return {};
}

int WriteHelp(std::string_view subcommand, const char* text) {
  // Output is buffered, so a full disk may show only at the flush.
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Complain(subcommand, "fejl ved skrivning på standarduddata");
    return 1;
  }
  return 0;
}

// `kviro help [SUBCOMMAND]`.
int HelpCommand(int argc, char** args) {
  if (argc < 2) return WriteHelp("help", SubcommandOverview());
  const char* text = SubcommandHelp(args[1]);
  if (text == nullptr) return UsageError("help", "ukendt underkommando: " + std::string(args[1]));
  return WriteHelp("help", text);
}

int RunSubcommand(int argc, char** args) {
  // A write beyond the file size limit fails like any write: the message is given and the
  // temporary file removed, the old file kept.
  IgnoreFileSizeSignal();
  const std::string_view name = args[0];
  if (name == "help") return HelpCommand(argc, args);
  for (int i = 1; i < argc; ++i) {
    // Arguments after "--" are operands, even one spelled "-h".
    if (std::string_view(args[i]) == "--") break;
    if (IsHelpOption(args[i])) return WriteHelp(name, SubcommandHelp(name));
  }
  if (name == "run") return RunCommand(argc, args);
  if (name == "test") return TestCommand(argc, args);
  if (name == "asm") return AsmCommand(argc, args);
  // Any name not matched above lands here, so callers check IsSubcommand first.
  return DisCommand(argc, args);
}

}  // namespace kviro::cli
