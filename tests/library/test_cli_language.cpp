// The language of the program's texts: --lang (before a subcommand, in it, or for the
// workbench), else KVIRO_LANG, else the locale (LC_ALL, LC_MESSAGES, LANG), else Danish.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_helpers.h"

namespace kviro::test {
namespace {

class CliLanguage : public CliTest {
 protected:
  // Runs "kviro ARGS" with none of the language variables but those in `environment`
  // ("NAME=VALUE ..."); its output and the status, as Shell gives them.
  std::string WithEnvironment(const std::string& environment, const std::string& args) const {
    return Shell("env -u KVIRO_LANG -u LC_ALL -u LC_MESSAGES -u LANG " + environment + " '" +
                 KVIRO_BINARY "' " + args);
  }
};

// The language a text of kviro --version, or of a refused subcommand, is in.
std::string LanguageOf(const std::string& output) {
  const bool danish = output.find("Sprog: ") != std::string::npos ||
                      output.find("Se: kviro help") != std::string::npos;
  const bool english = output.find("Languages: ") != std::string::npos ||
                       output.find("See: kviro help") != std::string::npos;
  if (danish == english) return "?";
  return danish ? "da" : "en";
}

TEST_F(CliLanguage, OptionThenVariableThenLocaleThenDanish) {
  struct Case {
    const char* environment;
    const char* args;
    const char* language;
  };
  const std::vector<Case> cases = {
      {"", "--version", "da"},
      {"KVIRO_LANG=en", "--version", "en"},
      {"KVIRO_LANG=da", "--version", "da"},
      {"LANG=en_GB.UTF-8", "--version", "en"},
      {"LANG=en", "--version", "en"},
      {"LANG=C.UTF-8", "--version", "da"},
      {"LANG=de_DE.UTF-8", "--version", "da"},
      {"LANG=english", "--version", "da"},
      {"LC_MESSAGES=en_US.UTF-8 LANG=da_DK.UTF-8", "--version", "en"},
      // The first locale variable that is set decides, as in every program.
      {"LC_ALL=da_DK.UTF-8 LC_MESSAGES=en_US.UTF-8", "--version", "da"},
      {"LC_ALL=de_DE.UTF-8 LANG=en_US.UTF-8", "--version", "da"},
      {"LC_ALL= LANG=en_US.UTF-8", "--version", "en"},
      // KVIRO_LANG before the locale; one that names no language is passed over.
      {"KVIRO_LANG=da LC_ALL=en_US.UTF-8", "--version", "da"},
      {"KVIRO_LANG=en LC_ALL=da_DK.UTF-8", "--version", "en"},
      {"KVIRO_LANG=xx LANG=en_US.UTF-8", "--version", "en"},
      {"KVIRO_LANG=xx", "--version", "da"},
      // --lang before everything.
      {"", "--lang en --version", "en"},
      {"", "--version --lang=en", "en"},
      {"KVIRO_LANG=en", "--lang da --version", "da"},
      {"LC_ALL=en_US.UTF-8", "--lang=da --version", "da"},
      // In every subcommand, before it or in it, wherever it stands before "--".
      {"", "run --lang en --bogus", "en"},
      {"", "run --bogus --lang=en", "en"},
      {"", "test --lang en --bogus", "en"},
      {"", "asm --bogus --lang en", "en"},
      {"", "dis --lang en --bogus", "en"},
      {"", "help --lang en nothing", "en"},
      {"", "help nothing --lang en", "en"},
      {"", "--lang en run --bogus", "en"},
      {"", "--lang=en dis --bogus", "en"},
      {"KVIRO_LANG=en", "run --lang da --bogus", "da"},
      {"KVIRO_LANG=en", "--lang da test --bogus", "da"},
      {"LANG=en_US.UTF-8", "asm --bogus", "en"},
      {"KVIRO_LANG=en", "help nothing", "en"},
      {"", "help nothing", "da"},
  };
  for (const Case& c : cases) {
    const std::string output = WithEnvironment(c.environment, c.args);
    EXPECT_EQ(LanguageOf(output), c.language) << c.environment << " kviro " << c.args << "\n"
                                              << output;
  }
}

TEST_F(CliLanguage, BadChoicesAreRefused) {
  struct Case {
    const char* environment;
    const char* args;
    const char* message;  // the first line on standard error
  };
  const std::vector<Case> cases = {
      {"", "--lang xx", "kviro: ukendt sprog: xx (sprogene: da, en)"},
      {"", "--lang=EN", "kviro: ukendt sprog: EN (sprogene: da, en)"},
      // A control character is shown, never sent to the terminal.
      {"", "--lang \"$(printf 'x\\033[2Jy')\"",
       "kviro: ukendt sprog: x\\x1b[2Jy (sprogene: da, en)"},
      {"", "run --lang \"$(printf 'x\\033y')\"",
       "kviro run: ukendt sprog: x\\x1by (sprogene: da, en)"},
      {"", "--lang", "kviro: --lang mangler sit SPROG (da, en)"},
      {"", "--lang=", "kviro: --lang mangler sit SPROG (da, en)"},
      // A value of its own that looks like an option is not taken.
      {"", "--lang --mono", "kviro: --lang mangler sit SPROG (da, en)"},
      {"", "--lang en --lang da", "kviro: --lang can be given only once"},
      {"", "--lang da --lang=en", "kviro: --lang kan kun gives én gang"},
      // The message speaks the language the environment chose.
      {"KVIRO_LANG=en", "--lang xx", "kviro: unknown language: xx (languages: da, en)"},
      {"KVIRO_LANG=en", "--lang", "kviro: --lang is missing its LANGUAGE (da, en)"},
      {"KVIRO_LANG=en", "run P.KVR --lang=", "kviro run: --lang is missing its LANGUAGE (da, en)"},
      {"LANG=en_US.UTF-8", "test C.txt P.KVR --lang=xx",
       "kviro test: unknown language: xx (languages: da, en)"},
      {"LANG=en_US.UTF-8", "--lang en --lang da run P.KVR", "kviro: --lang can be given only once"},
      {"", "--lang xx run P.KVR", "kviro: ukendt sprog: xx (sprogene: da, en)"},
      {"", "run --lang xx P.KVR", "kviro run: ukendt sprog: xx (sprogene: da, en)"},
      {"", "test C.txt P.KVR --lang", "kviro test: --lang mangler sit SPROG (da, en)"},
      {"", "asm --lang --mono S.kvs", "kviro asm: --lang mangler sit SPROG (da, en)"},
      {"", "dis --lang en --lang=en P.KVR", "kviro dis: --lang can be given only once"},
      {"", "--lang en run --lang en P.KVR", "kviro run: --lang can be given only once"},
      {"", "help --lang xx run", "kviro help: ukendt sprog: xx (sprogene: da, en)"},
  };
  for (const Case& c : cases) {
    const std::string output = WithEnvironment(c.environment, c.args);
    EXPECT_EQ(output.substr(0, output.find('\n')), c.message)
        << c.environment << " kviro " << c.args << "\n"
        << output;
    EXPECT_NE(output.find("status 2"), std::string::npos)
        << c.environment << " kviro " << c.args << "\n"
        << output;
  }
}

// The options ("--name", "-o") and the numbers of more than one digit a help text names: an
// English help must name every one the Danish names, and no other.
std::set<std::string> OptionsAndNumbers(const std::string& text) {
  static const std::regex token(R"((^|[^A-Za-z0-9])(--?[a-z][a-z-]*|[0-9][0-9.]+[0-9]))");
  std::set<std::string> found;
  for (std::sregex_iterator i(text.begin(), text.end(), token), end; i != end; ++i) {
    found.insert((*i)[2].str());
  }
  return found;
}

// The lines of a text wider than 80 columns (a UTF-8 character is one column).
std::vector<std::string> WideLines(const std::string& text) {
  std::vector<std::string> wide;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    size_t columns = 0;
    for (unsigned char ch : line) columns += (ch & 0xC0) != 0x80;
    if (columns > 80) wide.push_back(line);
  }
  return wide;
}

TEST_F(CliLanguage, EveryHelpTextInEnglishAsCompleteAsTheDanish) {
  struct Case {
    const char* danish;   // the arguments that give the Danish text
    const char* english;  // the arguments that give the English text, in other ways
    std::vector<const char*> alike;
    const char* opening;  // how the English text begins
  };
  const std::vector<Case> cases = {
      {"--help",
       "--lang en --help",
       {"-h --lang=en", "--mono --lang en -h"},
       "Usage: kviro [--help]"},
      {"help", "help --lang en", {"--lang en help"}, "Subcommands (without one"},
      {"help run",
       "help run --lang en",
       {"run --help --lang en", "--lang en run -h"},
       "Usage: kviro run PROGRAM"},
      {"help test",
       "help test --lang en",
       {"test --lang=en --help", "--lang=en help test"},
       "Usage: kviro test CASES"},
      {"help asm",
       "help asm --lang en",
       {"asm -h --lang en", "--lang en asm --help"},
       "Usage: kviro asm SOURCE"},
      {"help dis",
       "help dis --lang en",
       {"dis --lang en --help", "--lang en help dis"},
       "Usage: kviro dis PROGRAM"},
      {"help help", "help help --lang en", {"--lang en help help"}, "Usage: kviro help"},
  };
  for (const Case& c : cases) {
    const Ran danish = Kviro(c.danish);
    const Ran english = Kviro(c.english);
    EXPECT_EQ(english.status, 0) << c.english << "\n" << english.err;
    EXPECT_EQ(english.out.rfind(c.opening, 0), 0u) << c.english << "\n" << english.out;
    for (const char* args : c.alike) {
      EXPECT_EQ(Kviro(args).out, english.out) << args;
    }
    EXPECT_EQ(WithEnvironment("KVIRO_LANG=en", c.danish), WithEnvironment("", c.english))
        << c.danish;
    EXPECT_EQ(OptionsAndNumbers(english.out), OptionsAndNumbers(danish.out)) << c.english;
    EXPECT_EQ(WideLines(english.out), std::vector<std::string>()) << c.english;
  }
}

// The lines of a text.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(CliLanguage, TheRunHelpShowsATraceAsKviroRunWritesIt) {
  // The program of the help's example: IND 10, and UD 12 of 5 - 7 in its sixth step.
  Program("EX.KVR", "IND 10\nHENT 10\nSUB 11\nGEM 12\nTOM\nUD 12\nSTOP\n@ 10\n0\n7\n");
  for (const char* language : {"da", "en"}) {
    const std::string help = Kviro(std::string("help run --lang ") + language).out;
    const Ran run = Kviro(std::string("run EX.KVR --input 5 --trace - --lang ") + language);
    const std::vector<std::string> trace = LinesOf(run.err);  // "-": standard error
    // The example: the indented lines after the one that introduces the trace's lines.
    std::vector<std::string> example;
    bool inExample = false;
    for (const std::string& line : LinesOf(help)) {
      if (inExample && !line.starts_with("  ")) break;
      if (inExample) example.push_back(line);
      if (line.ends_with("\"*\":")) inExample = true;
    }
    ASSERT_EQ(example.size(), 4u) << language << "\n" << help;
    for (const std::string& line : example) {
      EXPECT_TRUE(std::find(trace.begin(), trace.end(), line) != trace.end())
          << language << ": the help's line\n"
          << line << "\nis not in the trace\n"
          << run.out;
    }
  }
}

TEST_F(CliLanguage, TheRunHelpQuotesTheMessageOfInputThatRanOut) {
  Program("TWO.KVR", "IND 10\nIND 11\nSTOP\n");
  struct Case {
    const char* language;
    const char* message;
  };
  for (const Case& c : {Case{"da", "input slap op ved IND 11 i celle 1 (efter 1 tal)"},
                        Case{"en", "input ran out at IND 11 in cell 1 (after 1 number)"}}) {
    const std::string help = Kviro(std::string("help run --lang ") + c.language).out;
    const Ran run = Kviro(std::string("run TWO.KVR --input 5 --lang ") + c.language);
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The help breaks its lines between words.
    std::string joined = help;
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    EXPECT_NE(joined.find(std::string("\"") + c.message + "\""), std::string::npos) << help;
  }
}

TEST_F(CliLanguage, HelpWinsOverABadLanguageAndAfterTwoDashesNothingIsAnOption) {
  // Asking for help is answered, in the environment's language, as with any other mistake.
  for (const char* args :
       {"--lang xx --help", "--lang -h", "run --lang xx --help", "run --lang -h"}) {
    const Ran ran = Kviro(args);
    EXPECT_EQ(ran.status, 0) << args << "\n" << ran.err;
    EXPECT_EQ(ran.out.rfind("Brug: kviro", 0), 0u) << args << "\n" << ran.out;
  }
  // Also when the language stands before the subcommand, where the first one chooses.
  for (const char* args : {"--lang xx run --help", "--lang=xx run -h"}) {
    const Ran ran = Kviro(args);
    EXPECT_EQ(ran.status, 0) << args << "\n" << ran.err;
    EXPECT_EQ(ran.out.rfind("Brug: kviro run", 0), 0u) << args << "\n" << ran.out;
  }
  const Ran twice = Kviro("--lang en --lang da run --help");
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_EQ(twice.out.rfind("Usage: kviro run", 0), 0u) << twice.out;
  // Without the help a second --lang before the subcommand is refused as after it.
  const Ran refused = Kviro("--lang en --lang=da run P.KVR");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "kviro: --lang can be given only once\n");
  // After "--" a --lang is the program's name.
  const Ran ran = Kviro("run -- --lang");
  EXPECT_EQ(ran.status, 1) << ran.err;
  EXPECT_NE(ran.err.find("--lang"), std::string::npos) << ran.err;
}

}  // namespace
}  // namespace kviro::test
