// The command-line subcommands: `kviro run`, `test`, `asm`, `dis` and `help`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kviro::cli {

// Whether a first argument names a subcommand.
bool IsSubcommand(std::string_view name);

// Runs the subcommand in args[0] with its arguments; returns the exit status. `languageGiven`:
// a --lang before the subcommand has chosen the language already.
int RunSubcommand(int argc, char** args, bool languageGiven = false);

// `kviro run PROGRAM [--input LIST] [--max-steps N] [--trace FILE] [--save FILE]`.
int RunCommand(int argc, char** args);

// `kviro test CASES PROGRAM... [--json] [--csv FILE] [--for-students] [--verbose] [--jobs N]`.
int TestCommand(int argc, char** args);

// `kviro asm SOURCE [-o PROGRAM]`.
int AsmCommand(int argc, char** args);

// The last line `kviro asm` writes for a source with errors.
std::string AsmErrorsLine(size_t errors);

// `kviro dis PROGRAM`.
int DisCommand(int argc, char** args);

// The overview of the subcommands, for `kviro --help`.
const char* SubcommandOverview();

// The help text of one subcommand; nullptr for a name that is none.
const char* SubcommandHelp(std::string_view name);

// Reports a command-line error of a subcommand on standard error; returns the exit status 2.
int UsageError(std::string_view subcommand, const std::string& message);

// Writes a help text on standard output; the exit status: 0, or 1 with a message on standard
// error when it could not be written.
int WriteHelp(std::string_view subcommand, const char* text);

// Whether an argument asks for help.
bool IsHelpOption(std::string_view arg);

enum class OptionResult { Ok, NotThisOption, MissingValue };

// An option's value and the index of the argument after it.
struct OptionValue {
  std::string_view value;
  OptionResult result = OptionResult::NotThisOption;
  int next = 0;
};

// The options a command line has given so far, each taken once.
struct GivenOptions {
  std::vector<std::string> names;
};

// Notes an option by its name; false when it was given before (a command-line error).
bool NoteOption(GivenOptions& given, std::string_view name);

// Whether an argument looks like an option: "--" and more, or "-" and a letter ("-" alone is
// a standard stream, "-5" a number).
bool LooksLikeOption(std::string_view arg);

// Reads args[i] as the option `name` given as "--name VALUE" or "--name=VALUE". A VALUE of its
// own that looks like an option is not taken (MissingValue): "--trace --save F" lacks its file,
// and "--trace -h" shows the help. "--name=VALUE" takes any VALUE as it is.
OptionValue TakeOption(int argc, char** args, int i, std::string_view name);

// A --lang option read from args[i].
struct LanguageOption {
  bool found = false;   // args[i] is "--lang" or "--lang=..."
  std::string code;     // the language it names, when it names one there is
  std::string problem;  // why it cannot be taken; "" when it can
  int next = 0;         // the index of the argument after it
};

// Reads args[i] as "--lang CODE" or "--lang=CODE".
LanguageOption TakeLanguageOption(int argc, char** args, int i);

// Whether an argument is a --lang option ("--lang" or "--lang=...").
bool IsLanguageOption(std::string_view arg);

}  // namespace kviro::cli
