// The workbench in every language: the menus pick by first letters that differ in each menu and
// fit their places, and in English the menus, the questions and their answers, the help panel
// and the closing screen.
#include <set>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "core/texts.h"
#include "harness.h"
#include "platform/cp865.h"
#include "workbench/screen/dialog_boxes.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {
namespace {

// Danish is chosen again after every test, as the language is global.
class EveryLanguage : public ::testing::Test {
 protected:
  void TearDown() override { SetLanguage("da"); }
};

// A test with English chosen.
class InEnglish : public EveryLanguage {
 protected:
  // Runs before the test body, so scripts start with the English texts. TearDown is inherited and
  // puts Danish back even when an assertion ends the body early.
  void SetUp() override { SetLanguage("en"); }
};

TEST_F(EveryLanguage, EachMenuPicksByFirstLettersThatDifferAndItsItemsFitTheirPlaces) {
  const char* const menuNames[] = {"main", "FILE", "NULSTIL"};
  for (const LanguageInfo& language : Languages()) {
    // Stops the test on failure: going on would check the previous language's menus under this
    // language's code.
    ASSERT_TRUE(SetLanguage(language.code));
    InitialiseState();
    for (int m = 0; m < 3; ++m) {
      const MenuRecord& menu = Menus[m];
      const std::string where = std::string(language.code) + " " + menuNames[m] + " menu";
      EXPECT_FALSE(menu.title.empty()) << where;
      EXPECT_LE(menu.title.size(), 37u) << where << ": the title field holds 37 characters";
      // Starts empty for each menu, so a letter may recur in different menus but not twice in one.
      std::set<char> letters;
      for (int i = 0; i < menu.count; ++i) {
        const MenuItem& item = menu.items[i];
        const std::string what = where + " item " + std::to_string(i + 1) + " '" + item.text + "'";
        // Ends the test here, before the first letter of an empty text is read below.
        ASSERT_FALSE(item.text.empty()) << what;
        // The menu loop picks an item by the upper-case form of the letter typed.
        const char first = item.text[0];
        EXPECT_TRUE(first >= 'A' && first <= 'Z') << what << ": no key picks it";
        // insert() reports false in second when the letter is already in the set, which exposes
        // the later of two items sharing it.
        EXPECT_TRUE(letters.insert(first).second) << what << ": its first letter is taken";
        // The last item is bounded by 81, the column after the 80-column row. Column plus length
        // gives the first column behind a text: "ChangeDir" at 72 gives 72 + 9 = 81 and just fits.
        const int next = i + 1 < menu.count ? menu.items[i + 1].column : 81;
        EXPECT_LE(item.column + static_cast<int>(item.text.size()), next)
            << what << ": it runs into the next item or off the row";
      }
    }
  }
}

TEST_F(EveryLanguage, AYesNoQuestionTakesTheLettersItsTextNames) {
  struct Case {
    const char* language;
    const char* yes;
    const char* no;
    const char* wrong;
  };
  // J means yes in Danish but is a wrong key in English, while Y is accepted in both. Enter (\r)
  // and Esc (\x1b) must not count as an answer in either.
  const Case cases[] = {
      {"da", "JjYy", "Nn", "aZ0 xX\r\x1b"},
      {"en", "Yy", "Nn", "JjaZ0 xX\r\x1b"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetLanguage(c.language));
    for (const char* k = c.yes; *k != 0; ++k)
      EXPECT_EQ(AnswerOf(static_cast<uint8_t>(*k)), YesNoKey::Yes) << c.language << " " << *k;
    for (const char* k = c.no; *k != 0; ++k)
      EXPECT_EQ(AnswerOf(static_cast<uint8_t>(*k)), YesNoKey::No) << c.language << " " << *k;
    // A failure prints the key as a number, since \r and \x1b would be unreadable as characters.
    for (const char* k = c.wrong; *k != 0; ++k)
      EXPECT_EQ(AnswerOf(static_cast<uint8_t>(*k)), YesNoKey::Wrong)
          << c.language << " " << static_cast<int>(*k);
  }
}

TEST_F(InEnglish, TheEnglishLettersPickTheEnglishItems) {
  struct Case {
    const char* keys;
    const char* title;        // the title in row 1 afterwards
    const char* highlighted;  // the item highlighted in row 3 afterwards
  };
  // An empty third field means the highlight is not checked. In "fx" and "cl" the second key picks
  // nothing, so the submenu stays open with its first item highlighted.
  const Case cases[] = {
      {"c", " CLEAR ", "Registers"},
      {"cs", " CLEAR ", "Screen"},
      {"f", " FILE ", "Load"},
      {"fx", " FILE ", "Load"},
      {"q", " QUIT ", ""},
      {"s", " STEP ", ""},
      {"e", " EDIT ", ""},
      // The Danish letters of Nulstil and Afslut pick nothing in English.
      {"n", " MAIN MENU ", "Edit"},
      {"a", " MAIN MENU ", "Edit"},
      {"cl", " CLEAR ", "Registers"},
  };
  for (const Case& c : cases) {
    KeyScript script;
    script.Type(c.keys);
    RunScript(script);
    // The title is centred on column 40, its blanks included: " CLEAR " has 7 characters and
    // starts at 40 - 3 = 37, " MAIN MENU " has 11 and starts at 35.
    EXPECT_TRUE(RowReads(40 - static_cast<int>(std::string(c.title).size()) / 2, 1, c.title))
        << c.keys << "\n"
        << ScreenRow(1);
    if (*c.highlighted != 0) {
      EXPECT_EQ(Highlighted(), c.highlighted) << c.keys;
    }
  }
}

TEST_F(InEnglish, EachMenuBarCoversTheWholeRowOverTheOneBefore) {
  // The two blanks after "Quit" fill columns 79 and 80, so the comparison also catches letters
  // left there by a longer bar.
  const std::string mainBar =
      "Edit        Run       Step          Clear         File       Print        Quit  ";
  const std::string fileBar =
      "Load                     Save                     Dir                  ChangeDir";
  const std::string clearBar =
      "Registers                  Screen                     Memory                 All";
  KeyScript script;
  // The checks run inside RunScript, between the keys, and hold the bars by reference, so the
  // strings must live until it returns.
  script.Then([&] { EXPECT_TRUE(RowReads(1, 3, mainBar)); });
  script.Type("f").Then([&] { EXPECT_TRUE(RowReads(1, 3, fileBar)); });
  // "Quit" ends in column 78, where "ChangeDir" ended in 80.
  script.Esc().Then([&] { EXPECT_TRUE(RowReads(1, 3, mainBar)); });
  script.Type("c").Then([&] { EXPECT_TRUE(RowReads(1, 3, clearBar)); });
  script.Esc().Then([&] {
    EXPECT_TRUE(RowReads(1, 3, mainBar));
    // Compares the colour of the two blank cells after "Quit" as well, because a wrongly coloured
    // blank still reads as a blank.
    EXPECT_EQ(CellColour(79, 3), "7/0");
    EXPECT_EQ(CellColour(80, 3), "7/0");
  });
  RunScript(script);
}

TEST_F(InEnglish, TheQuitQuestionTakesYAndNAndBeepsAtJ) {
  KeyScript script;
  script.Esc().Then([] {
    EXPECT_TRUE(RowReads(37, 1, " QUIT "));
    EXPECT_TRUE(RowReads(6, 10, " ║      Do you want to quit     ║"));
    EXPECT_TRUE(RowReads(6, 11, " ║         KVIRO? (y/n)         ║"));
  });
  // Both j's are refused and leave the question open, so the n that follows still answers it and
  // returns to the main menu.
  script.Type("jJ").Type("n");
  const RunOutcome no = RunScript(script);
  EXPECT_FALSE(no.ended);
  EXPECT_EQ(Highlighted(), "Quit");
  EXPECT_EQ(Console.bellCount, 3u);  // the box's own and one for each j

  // Reaches the same question through the item's letter instead of Esc, and this time confirms it.
  const RunOutcome yes = RunScript(KeyScript().Type("q").Type("y"));
  EXPECT_TRUE(yes.ended);
  EXPECT_EQ(yes.exitCode, 0);
  // 11 characters and 69 blanks make 80, so nothing of the former row may remain beside the
  // message.
  EXPECT_TRUE(RowReads(1, 2, "KVIRO ended" + std::string(69, ' ')));
}

TEST_F(InEnglish, ClearMemoryAsksInEnglishAndClearsOnY) {
  KeyScript script;
  script.Then([] {
    Machine.memory[3] = 1234;
    // Shows 1234 on the screen first, so the row check at the end proves that clearing also
    // redraws the cell.
    RedrawItem(3);
  });
  script.Type("c").Type("m").Then([] {
    EXPECT_TRUE(RowReads(6, 10, " ║     Do you want to erase     ║"));
    EXPECT_TRUE(RowReads(6, 11, " ║    the machine code? (y/n)   ║"));
  });
  // The Danish yes must neither clear the memory nor close the question, which the next key, y,
  // then answers.
  script.Type("j").Then([] { EXPECT_EQ(Machine.memory[3], 1234); });
  script.Type("y");
  RunScript(script);
  EXPECT_EQ(Machine.memory[3], 0);
  EXPECT_TRUE(RowReads(46, 9, "  3:│   0000 │"));
}

}  // namespace
}  // namespace kviro::test
