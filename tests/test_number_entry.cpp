// The number entry field and the key prompt, on the workbench after start-up.
#include <string>
#include <vector>

#include "harness.h"
#include "workbench/editor/number_entry.h"
#include "workbench/screen/help_panel.h"
#include "workbench/screen/keyboard.h"
#include "workbench/screen/screen_services.h"

namespace kviro::test {
namespace {

// Runs getinst, the number entry field, and PressAnyKey against scripted keys and checks their
// results, the screen row, the colours, the cursor and the bell. The first key is passed to
// getinst as an argument, as if the caller had already read it; the script supplies the keys after
// it. StartWorkbench therefore comes before the call, and the Then steps run while the field or
// message waits for its next key. Entry carries the three results of one entry back to the test.
struct Entry {
  int16_t value = 0;
  EntryResult result = EntryResult::Accepted;
  std::string text;
};

// Starts the workbench with the keys that follow the first key, and runs one entry at column
// 51, row 6.
Entry RunEntry(uint8_t firstKey, const KeyScript& rest, int fieldWidth = 8) {
  StartWorkbench(rest);
  SetAndRememberColours(CurrentPalette.WorkArea);
  // A marker value: a test can later see whether the entry wrote to the shared key byte.
  LastKey = 'q';
  // The last argument asks for the highlighted field; with false the entry writes in the colours
  // current at the call.
  const NumberEntry got = getinst(51, 6, fieldWidth, firstKey, true);
  return Entry{got.value, got.result, got.text};
}

// Gives failure messages a readable outcome instead of a number. The "?" is reached only by a
// value outside the enumeration.
const char* Name(EntryResult r) {
  switch (r) {
    case EntryResult::Accepted:
      return "Accepted";
    case EntryResult::Cancelled:
      return "Cancelled";
    case EntryResult::OutOfRange:
      return "OutOfRange";
    case EntryResult::NotANumber:
      return "NotANumber";
  }
  return "?";
}

TEST(NumberEntry, OutcomesOfTypedKeys) {
  struct Case {
    int fieldWidth;
    const char* keys;  // the first key, then the rest; Enter follows
    EntryResult result;
    int16_t value;  // checked for Accepted and OutOfRange
  };
  // Signs are accepted while typing and judged at Enter, so "5-" ends as NotANumber. Too large a
  // number is OutOfRange and its value keeps the last four digits: 12345 gives 2345 and 10000
  // gives 0. Width 4 takes 0 to 99, so -5 is out of range there but keeps its value. Width 0
  // follows the same number rules as width 8.
  const Case cases[] = {
      {8, "5", EntryResult::Accepted, 5},         {8, "-", EntryResult::NotANumber, 0},
      {8, "+", EntryResult::NotANumber, 0},       {8, "5-", EntryResult::NotANumber, 0},
      {8, "--5", EntryResult::NotANumber, 0},     {8, "+-5", EntryResult::NotANumber, 0},
      {8, "+7", EntryResult::Accepted, 7},        {8, "-0", EntryResult::Accepted, 0},
      {8, "-9999", EntryResult::Accepted, -9999}, {8, "99999", EntryResult::OutOfRange, 9999},
      {8, "10000", EntryResult::OutOfRange, 0},   {8, "12345", EntryResult::OutOfRange, 2345},
      {8, "850", EntryResult::Accepted, 850},     {0, "10000", EntryResult::OutOfRange, 0},
      {0, "-42", EntryResult::Accepted, -42},     {0, "9-", EntryResult::NotANumber, 0},
      {4, "-5", EntryResult::OutOfRange, -5},     {4, "99", EntryResult::Accepted, 99},
      {4, "07", EntryResult::Accepted, 7},        {4, "+9", EntryResult::Accepted, 9},
      {4, "-0", EntryResult::Accepted, 0},        {4, "+", EntryResult::NotANumber, 0},
  };
  for (const Case& c : cases) {
    const std::string keys = c.keys;
    // Needs at least one key in the string. With just one, substr(1) is empty and Enter follows
    // directly.
    Entry e = RunEntry(static_cast<uint8_t>(keys[0]), KeyScript().Type(keys.substr(1)).Enter(),
                       c.fieldWidth);
    SCOPED_TRACE(std::string("width ") + std::to_string(c.fieldWidth) + ", keys " + keys);
    EXPECT_STREQ(Name(e.result), Name(c.result));
    if (c.result == EntryResult::Accepted || c.result == EntryResult::OutOfRange) {
      EXPECT_EQ(e.value, c.value);
    }
    // The text is returned as typed whatever the outcome, so "07" keeps its zero although its
    // value is 7.
    EXPECT_EQ(e.text, keys);
  }
}

TEST(NumberEntry, CancelledByEscOrByEnterOnAnEmptyText) {
  struct Case {
    const char* what;
    KeyScript rest;
    const char* text;
  };
  // ESC cancels but hands back the text typed so far. Enter cancels only once the text is empty,
  // here after the first key 4 has been taken off.
  const Case cases[] = {
      {"ESC at once", KeyScript().Esc(), "4"},
      {"ESC after more digits", KeyScript().Type("56").Esc(), "456"},
      {"Backspace, Enter", KeyScript().Key(kKeyBackspace).Enter(), ""},
      {"left arrow, Enter", KeyScript().Ext(kScanLeft).Enter(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Entry e = RunEntry('4', c.rest);
    EXPECT_EQ(e.result, EntryResult::Cancelled);
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(LastKey, 'q');  // the entry leaves the shared key byte alone
  }
}

TEST(NumberEntry, FieldLayoutAtColumn51) {
  KeyScript script;
  // Shows that the step with the checks really ran; if the entry ended without waiting for a key,
  // they would be skipped unnoticed.
  bool checked = false;
  script
      .Then([&] {
        checked = true;
        EXPECT_TRUE(RowReads(51, 6, "7       IJ"));
        EXPECT_EQ(Console.cursorX, 52);
        EXPECT_EQ(Console.cursorY, 6);
        for (int x = 51; x <= 58; ++x) EXPECT_EQ(CellColour(x, 6), "1/7") << "column " << x;
        EXPECT_EQ(CellColour(59, 6), "7/0");
      })
      .Esc();
  StartWorkbench(script);
  WriteAt(51, 6, "ABCDEFGHIJ");
  SetAndRememberColours(CurrentPalette.WorkArea);
  getinst(51, 6, 8, '7', true);
  EXPECT_TRUE(checked);
}

TEST(NumberEntry, WidthsBlankTheirColumnsAfterTheFirstKey) {
  struct Case {
    int fieldWidth;
    const char* row;  // columns 51..60 while the entry waits
  };
  // The first key counts as part of the width: width 4 shows 3 and three blanks, and E in column
  // 55 survives. Width 0 blanks nothing and overwrites just the A.
  const Case cases[] = {
      {8, "3       IJ"},
      {4, "3   EFGHIJ"},
      {0, "3BCDEFGHIJ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fieldWidth);
    KeyScript script;
    script.Then([&] { EXPECT_TRUE(RowReads(51, 6, c.row)); }).Esc();
    StartWorkbench(script);
    WriteAt(51, 6, "ABCDEFGHIJ");
    getinst(51, 6, c.fieldWidth, '3', false);
  }
}

TEST(NumberEntry, FieldIsFullAtItsMaximumLength) {
  struct Case {
    int fieldWidth;
    const char* keys;
    const char* extra;
    const char* shown;  // columns 51..58 after the extra key
  };
  // Widths 8 and 0 hold five characters and width 4 holds two. A sign takes one of the places, so
  // -1234 is already full.
  const Case cases[] = {
      {8, "12345", "6", "12345   "},
      {8, "-1234", "-", "-1234   "},
      {4, "12", "3", "12  "},
      {0, "99999", "9", "99999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::string keys = c.keys;
    uint64_t bellsBefore = 0;
    KeyScript script;
    script.Type(keys.substr(1))
        .Then([&] { bellsBefore = Console.bellCount; })
        .Type(c.extra)
        .Then([&] {
          EXPECT_EQ(Console.bellCount, bellsBefore + 1);
          EXPECT_TRUE(RowReads(51, 6, c.shown));
          // The cursor stays behind the last accepted character, column 56 after five of them.
          EXPECT_EQ(Console.cursorX, 51 + static_cast<int>(keys.size()));
        })
        .Esc();
    Entry e = RunEntry(static_cast<uint8_t>(keys[0]), script, c.fieldWidth);
    EXPECT_EQ(e.text, keys);
  }
}

TEST(NumberEntry, BackspaceAndLeftArrowTakeOffTheLastCharacter) {
  for (bool arrow : {false, true}) {
    SCOPED_TRACE(arrow ? "left arrow" : "Backspace");
    KeyScript script;
    script.Type("23");
    if (arrow) {
      script.Ext(kScanLeft);
    } else {
      script.Key(kKeyBackspace);
    }
    script
        .Then([] {
          // The 3 has been blanked on the screen as well as dropped from the text, and the cursor
          // stands where it was. The 9 typed next takes its place and gives 129.
          EXPECT_TRUE(RowReads(51, 6, "12      "));
          EXPECT_EQ(Console.cursorX, 53);
        })
        .Type("9")
        .Enter();
    Entry e = RunEntry('1', script);
    EXPECT_EQ(e.result, EntryResult::Accepted);
    EXPECT_EQ(e.value, 129);
    EXPECT_EQ(e.text, "129");
  }
}

TEST(NumberEntry, KeysWithoutMeaningOnlySoundTheBell) {
  struct Case {
    const char* what;
    // Brings the field to the state under test before the snapshot is taken. For the last two
    // cases it removes the 5, so the tested key meets an empty text.
    KeyScript before;  // after the first key 5
    KeyScript key;
  };
  const Case cases[] = {
      {"right arrow", KeyScript().Type("8"), KeyScript().Ext(kScanRight)},
      {"up arrow", KeyScript().Type("8"), KeyScript().Ext(kScanUp)},
      {"down arrow", KeyScript().Type("8"), KeyScript().Ext(kScanDown)},
      {"F1", KeyScript().Type("8"), KeyScript().Ext(kScanF1)},
      {"F5", KeyScript().Type("8"), KeyScript().Ext(kScanF5)},
      {"Delete", KeyScript().Type("8"), KeyScript().Ext(kScanDelete)},
      {"letter", KeyScript().Type("8"), KeyScript().Type("x")},
      {"space", KeyScript().Type("8"), KeyScript().Space()},
      {"Tab", KeyScript().Type("8"), KeyScript().Key(kKeyTab)},
      {"Backspace on an empty text", KeyScript().Key(kKeyBackspace),
       KeyScript().Key(kKeyBackspace)},
      {"left arrow on an empty text", KeyScript().Ext(kScanLeft), KeyScript().Ext(kScanLeft)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyScript script = c.before;
    ScreenSnapshot screen;
    uint64_t bells = 0;
    int cursorX = 0;
    script.Then([&] {
      screen = Snapshot();
      bells = Console.bellCount;
      cursorX = Console.cursorX;
    });
    // The tested key goes between the snapshot and the comparison, so any difference comes from
    // that key alone.
    for (const auto& step : c.key.steps) script.steps.push_back(step);
    script
        .Then([&] {
          EXPECT_EQ(Console.bellCount, bells + 1);
          EXPECT_TRUE(SameScreen(screen, Snapshot()));
          EXPECT_EQ(Console.cursorX, cursorX);
        })
        .Esc();
    Entry e = RunEntry('5', script);
    EXPECT_EQ(e.result, EntryResult::Cancelled);
    // F1 must not open the help panel while a number is being entered.
    EXPECT_FALSE(HelpShown);
  }
}

TEST(NumberEntry, OtherWidthReportsAProgrammingErrorThenActsAsAValueField) {
  KeyScript script;
  script
      .Then([] {
        // The width is checked before the entry takes keys: the first ESC answers this message and
        // does not cancel the field.
        EXPECT_TRUE(RowReads(1, 4, "Programmeringsfejl i getinst - Tryk på en tast "));
        EXPECT_EQ(CellColour(1, 4), "0/7");
      })
      .Esc()
      .Then([] {
        EXPECT_TRUE(RowReads(1, 4, std::string(80, ' ')));
        EXPECT_TRUE(RowReads(51, 6, "1       "));
        // Column 58 in the highlight colours shows that width 6 has become the eight-column field.
        EXPECT_EQ(CellColour(58, 6), "1/7");
        EXPECT_EQ(Console.cursorX, 52);
        EXPECT_EQ(Console.cursorY, 6);
      })
      .Type("2345")
      .Type("6")
      .Enter();
  Entry e = RunEntry('1', script, 6);
  EXPECT_EQ(e.result, EntryResult::OutOfRange);
  EXPECT_EQ(e.value, 2345);
  EXPECT_EQ(e.text, "12345");
}

TEST(NumberEntry, OtherWidthWithoutHighlightKeepsTheEntryColoursAfterItsMessage) {
  // The IND field writes in the current colours, which differ from the remembered pair.
  KeyScript script;
  script.Esc()
      .Then([] {
        EXPECT_TRUE(RowReads(51, 6, "1       "));
        // The message uses colours of its own; afterwards the field must return to the pair in use
        // at the call, not to the remembered one.
        for (int x = 51; x <= 58; ++x) EXPECT_EQ(CellColour(x, 6), "7/2") << "column " << x;
        EXPECT_EQ(CurrentColours(), CurrentPalette.OutputPanel);
      })
      .Type("2")
      .Then([] { EXPECT_EQ(CellColour(52, 6), "7/2"); })
      .Enter();
  StartWorkbench(script);
  SetAndRememberColours(CurrentPalette.WorkArea);
  // Changes only the current colours. WorkArea stays remembered, which lets the test tell the two
  // pairs apart.
  SetColours(CurrentPalette.OutputPanel);
  const NumberEntry entry = getinst(51, 6, 3, '1', false);
  EXPECT_EQ(entry.result, EntryResult::Accepted);
  EXPECT_EQ(entry.value, 12);
  EXPECT_EQ(CurrentColours(), CurrentPalette.OutputPanel);
}

TEST(PressAnyKey, CompletesTheMessageWaitsAndLeavesABlank) {
  struct Case {
    const char* what;
    KeyScript key;
  };
  // The last case has the scan code of an extended key equal to the ESC code, and it must be
  // handled like the other keys.
  const Case cases[] = {
      {"ESC", KeyScript().Esc()},
      {"Enter", KeyScript().Enter()},
      {"an extended key", KeyScript().Ext(kScanF1)},
      {"an extended key with the scan code of ESC", KeyScript().Ext(kKeyEsc)},
  };
  for (const Case& c : cases) {
    for (bool beep : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (beep ? ", with beep" : ", without beep"));
      KeyScript script;
      script.Then([&] {
        EXPECT_TRUE(RowReads(1, 4, " Fejl  - Tryk på en tast  "));
        // The message takes six columns and the added text nineteen, so the coloured part ends at
        // column 25.
        for (int x = 1; x <= 25; ++x) EXPECT_EQ(CellColour(x, 4), "0/7") << "column " << x;
        EXPECT_EQ(CellColour(26, 4), "7/0");
      });
      for (const auto& step : c.key.steps) script.steps.push_back(step);
      // Waits behind the tested key. If only half of an extended key were read, the final ReadKey
      // would return the rest of it instead of z.
      script.Type("z");
      StartWorkbench(script);
      SetAndRememberColours(CurrentPalette.WorkArea);
      const uint64_t bellsBefore = Console.bellCount;
      // Set to ESC so that the space found afterwards must come from PressAnyKey. Callers see that
      // blank whichever key was pressed, even ESC.
      LastKey = kKeyEsc;
      ShowInfoMessage(" Fejl ");
      PressAnyKey(beep);
      EXPECT_EQ(Console.bellCount, bellsBefore + (beep ? 1 : 0));
      EXPECT_EQ(LastKey, kKeySpace);
      EXPECT_TRUE(RowReads(1, 4, std::string(80, ' ')));
      EXPECT_EQ(CellColour(1, 4), "7/0");
      EXPECT_EQ(CurrentColours(), CurrentPalette.WorkArea);
      EXPECT_EQ(ReadKey(), 'z');  // the whole key was taken, nothing more
    }
  }
}

}  // namespace
}  // namespace kviro::test
