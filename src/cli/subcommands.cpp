/*
 * Takes a subcommand's name and arguments, strips the language options from them, answers requests
 * for help and passes the rest to the command of that name. The order matters: the language is
 * chosen before a message is made, and a help option is looked for before a language mistake is
 * reported. The option helpers work on the argument array by index and hand back the index to go
 * on from. Usage errors end in status 2, failed writes of help in 1.
 */
#include "cli/subcommands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/program_load.h"
#include "core/texts.h"
#include "platform/file_system.h"

namespace kviro::cli {

bool IsSubcommand(std::string_view name) {
  return name == "run" || name == "test" || name == "asm" || name == "dis" || name == "help";
}

int UsageError(std::string_view subcommand, const std::string& message) {
  Complain(subcommand, message);
  std::fprintf(stderr, "%s\n", Fill(Tr("Se: kviro help %1"), {subcommand}).c_str());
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

// A lone "-" and a negative number such as "-5" are no options, so TakeOption accepts them as
// values; "--" counts as one and is refused.
bool LooksLikeOption(std::string_view arg) {
  if (arg.starts_with("--")) return true;
  return arg.size() > 1 && arg[0] == '-' &&
         ((arg[1] >= 'a' && arg[1] <= 'z') || (arg[1] >= 'A' && arg[1] <= 'Z'));
}

OptionValue TakeOption(int argc, char** args, int i, std::string_view name) {
  const std::string_view arg = args[i];
  if (arg == name) {
    // With the value missing, only the name is consumed: in "--lang --help" the second word stays
    // in the arguments and is still found as a help option.
    if (i + 1 >= argc || LooksLikeOption(args[i + 1]))
      return {{}, OptionResult::MissingValue, i + 1};
    return {args[i + 1], OptionResult::Ok, i + 2};
  }
  // The "=" must follow the name directly, so "--language" is not taken for "--lang". An empty
  // value as in "--lang=" is Ok here; TakeLanguageOption refuses it.
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    return {arg.substr(name.size() + 1), OptionResult::Ok, i + 1};
  }
  return {};
}

bool IsLanguageOption(std::string_view arg) {
  return arg == "--lang" || arg.starts_with("--lang=");
}

LanguageOption TakeLanguageOption(int argc, char** args, int i) {
  const OptionValue o = TakeOption(argc, args, i, "--lang");
  LanguageOption language;
  language.found = o.result != OptionResult::NotThisOption;
  language.next = o.next;
  if (!language.found) return language;
  if (o.result == OptionResult::MissingValue || o.value.empty()) {
    language.problem = Fill(Tr("--lang mangler sit SPROG (%1)"), {LanguageList()});
  } else if (!KnownLanguage(o.value)) {
    language.problem = Fill(Tr("ukendt sprog: %1 (sprogene: %2)"), {o.value, LanguageList()});
  } else {
    language.code = std::string(o.value);
  }
  return language;
}

int WriteHelp(std::string_view subcommand, const char* text) {
  // Output is buffered, so a full disk may show only at the flush.
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Complain(subcommand, Tr("fejl ved skrivning på standarduddata"));
    return 1;
  }
  return 0;
}

// `kviro help [SUBCOMMAND]`.
int HelpCommand(int argc, char** args) {
  if (argc < 2) return WriteHelp("help", SubcommandOverview());
  const char* text = SubcommandHelp(args[1]);
  if (text == nullptr) {
    return UsageError("help", Fill(Tr("ukendt underkommando: %1"), {args[1]}));
  }
  return WriteHelp("help", text);
}

// Takes every --lang before "--" out of the arguments and chooses the language the first one
// names; the problem with them, "" when there is none.
std::string TakeLanguageOptions(int& argc, char** args, bool languageGiven) {
  std::string problem;
  int kept = 1;
  bool optionsEnded = false;
  for (int i = 1; i < argc;) {
    const std::string_view arg = args[i];
    if (!optionsEnded && arg == "--") optionsEnded = true;
    if (optionsEnded || !IsLanguageOption(arg)) {
      // Kept arguments move down in place; kept never passes i, so no unread argument is
      // overwritten. From "run --lang en x", "run x" remains and argc falls from 4 to 2.
      args[kept++] = args[i++];
      continue;
    }
    const LanguageOption o = TakeLanguageOption(argc, args, i);
    if (problem.empty()) {
      // The first problem is the one reported. A repeated option is a problem even when its value
      // is good, and its language is not set.
      problem = languageGiven ? Fill(Tr("%1 kan kun gives én gang"), {"--lang"}) : o.problem;
    }
    if (!languageGiven && o.problem.empty()) SetLanguage(o.code);
    languageGiven = true;
    i = o.next;
  }
  argc = kept;
  // Without a language option this writes at the original argc, so the array needs a slot there,
  // as main's has.
  args[argc] = nullptr;
  return problem;
}

int RunSubcommand(int argc, char** args, bool languageGiven) {
  // A write beyond the file size limit fails like any write: the message is given and the
  // temporary file removed, the old file kept.
  IgnoreFileSizeSignal();
  const std::string_view name = args[0];
  // The language first, so that the help and every message speak it; the subcommands never
  // see --lang.
  const std::string languageProblem = TakeLanguageOptions(argc, args, languageGiven);
  // As everywhere, asking for help wins over a mistake on the same command line.
  if (name == "help" && languageProblem.empty()) return HelpCommand(argc, args);
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(args[i]) == "--") break;
    if (IsHelpOption(args[i])) return WriteHelp(name, SubcommandHelp(name));
  }
  if (!languageProblem.empty()) return UsageError(name, languageProblem);
  if (name == "help") return HelpCommand(argc, args);
  if (name == "run") return RunCommand(argc, args);
  if (name == "test") return TestCommand(argc, args);
  if (name == "asm") return AsmCommand(argc, args);
  // Any name not matched above ends up here, so the caller must have checked it with IsSubcommand;
  // a new subcommand needs a line in both places.
  return DisCommand(argc, args);
}

}  // namespace kviro::cli
