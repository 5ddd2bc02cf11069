// The texts in the language chosen: the lookup in the catalogue, the places of Fill and the
// language a start takes from its environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/texts.h"
#include "kept_environment.h"

namespace kviro {
namespace {

// Keeps the language and the environment variables of the choice as a test found them.
class TextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the variables cleared, the settings of the machine that runs the tests cannot decide a
    // result.
    for (const char* name : kNames) unsetenv(name);
  }
  // The language outlives a single test, so one that chose English must not leave it to the next.
  void TearDown() override { SetLanguage("da"); }
  // The order matters: LanguageFromEnvironment pairs these names by index with the values of a
  // case.
  static constexpr const char* kNames[] = {"KVIRO_LANG", "LC_ALL", "LC_MESSAGES", "LANG"};
  // As a member this is constructed before SetUp clears the variables; made any later, it would
  // find them already gone.
  const test::KeptEnvironment kept_{std::vector<std::string>(std::begin(kNames), std::end(kNames))};
};

TEST_F(TextsTest, LanguagesBeginWithDanishAndHaveEnglish) {
  const std::vector<LanguageInfo> languages = Languages();
  ASSERT_GE(languages.size(), 2u);
  EXPECT_EQ(languages[0].code, "da");
  EXPECT_TRUE(KnownLanguage("en"));
  EXPECT_FALSE(KnownLanguage(""));
  EXPECT_FALSE(KnownLanguage("xx"));
  // Just the beginning is compared, so a further language may follow these two.
  EXPECT_EQ(LanguageList().substr(0, 6), "da, en");
}

TEST_F(TextsTest, UnknownLanguageLeavesTheChoice) {
  // English is chosen first so that a fall back to Danish on the unknown code would be noticed.
  ASSERT_TRUE(SetLanguage("en"));
  EXPECT_FALSE(SetLanguage("fr"));
  EXPECT_EQ(CurrentLanguage(), "en");
  ASSERT_TRUE(SetLanguage("da"));
  EXPECT_EQ(CurrentLanguage(), "da");
}

TEST_F(TextsTest, TextWithoutEntryStaysDanish) {
  SetLanguage("en");
  const char* text = "en tekst, som intet katalog kender";
  EXPECT_EQ(Tr(text), text);
  EXPECT_EQ(TrC("ingen", text), text);
}

TEST_F(TextsTest, FillPlaces) {
  struct Case {
    const char* text;
    std::initializer_list<std::string_view> values;
    const char* want;
  };
  // Values are put in without being read again, so a value "%2" stays as it is. A place with no
  // value becomes empty, while a % followed by neither a digit nor another % is kept.
  const Case cases[] = {
      {"%1 af %2", {"3", "7"}, "3 af 7"},
      {"%2 før %1", {"a", "b"}, "b før a"},
      {"100 %%", {}, "100 %"},
      {"%1%1", {"x"}, "xx"},
      {"%3 mangler", {"a"}, " mangler"},
      {"slut %", {}, "slut %"},
      {"%a", {"x"}, "%a"},
      {"%1", {"%2"}, "%2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Fill(c.text, c.values), c.want) << c.text;
}

TEST_F(TextsTest, TextPiecesAreRunsAndPlacesAsFillReadsThem) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, int>> pieces;  // (run, 0) or ("", place)
  };
  // A doubled % does not split a run: "a%%b" is the one run "a%b". Places go from 1 to 9, so "%0"
  // is plain text, and an empty text has no pieces.
  const Case cases[] = {
      {"", {}},
      {"%1 af %2", {{"", 1}, {" af ", 0}, {"", 2}}},
      {"a%%b", {{"a%b", 0}}},
      {"100 %%", {{"100 %", 0}}},
      {"%1%1", {{"", 1}, {"", 1}}},
      {"%a og slut %", {{"%a og slut %", 0}}},
      {"%0 %9", {{"%0 ", 0}, {"", 9}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, int>> got;
    for (const TextPiece& piece : TextPieces(c.text)) got.push_back({piece.text, piece.place});
    EXPECT_EQ(got, c.pieces) << c.text;
  }
}

TEST_F(TextsTest, LanguageFromEnvironment) {
  struct Case {
    const char* kviro_lang;
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    const char* want;
  };
  // A known KVIRO_LANG wins. After it the first non-empty variable of LC_ALL, LC_MESSAGES and LANG
  // decides even if its language is unknown, which gives Danish. The code must match as a whole:
  // "en_US@euro" is English, "eng" is not.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, "da"},
      {"en", nullptr, nullptr, "da_DK.UTF-8", "en"},
      {"da", "en_US.UTF-8", nullptr, nullptr, "da"},
      {"xx", nullptr, nullptr, "en_GB.UTF-8", "en"},  // an unknown KVIRO_LANG is passed over
      {"", nullptr, nullptr, "en", "en"},
      {nullptr, "en_US.UTF-8", "da_DK.UTF-8", "da_DK.UTF-8", "en"},
      {nullptr, "da_DK.UTF-8", "en_US.UTF-8", nullptr, "da"},
      {nullptr, "", "en_US.UTF-8", "da_DK", "en"},  // an empty variable counts as not set
      {nullptr, nullptr, nullptr, "en_US@euro", "en"},
      {nullptr, nullptr, nullptr, "C.UTF-8", "da"},
      {nullptr, nullptr, nullptr, "POSIX", "da"},
      {nullptr, "de_DE.UTF-8", nullptr, "en_US.UTF-8", "da"},  // the first set one decides
      {nullptr, nullptr, nullptr, "eng", "da"},
  };
  for (const Case& c : cases) {
    const char* values[] = {c.kviro_lang, c.lc_all, c.lc_messages, c.lang};
    for (int i = 0; i < 4; ++i) {
      // Unset and empty are separate cases, and each variable is written or removed in each round,
      // so nothing is left from the case before.
      if (values[i] == nullptr) {
        unsetenv(kNames[i]);
      } else {
        setenv(kNames[i], values[i], 1);
      }
    }
    EXPECT_EQ(LanguageFromEnvironment(), c.want)
        << (c.kviro_lang ? c.kviro_lang : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
        << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace kviro
