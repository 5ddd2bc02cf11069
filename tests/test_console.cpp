// The virtual console: window, wrap, scroll, line ends and the bell.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/console.h"
#include "platform/cp865.h"

namespace kviro::test {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { ConsoleReset(); }
};

TEST_F(ConsoleTest, CursorIsRelativeToTheWindow) {
  ConsoleWindow(10, 5, 20, 8);
  ConsoleGotoXY(3, 2);
  EXPECT_EQ(Console.cursorX, 12);
  EXPECT_EQ(Console.cursorY, 6);
  EXPECT_EQ(ConsoleWhereX(), 3);
  EXPECT_EQ(ConsoleWhereY(), 2);
  ConsoleGotoXY(12, 1);  // outside the window: ignored
  EXPECT_EQ(ConsoleWhereX(), 3);
}

TEST_F(ConsoleTest, WritingWrapsAfterTheLastColumnAndScrollsBelowTheLastRow) {
  ConsoleWindow(1, 1, 4, 2);
  ConsoleSetColours(14, 1);
  ConsoleWrite("abcdefgh");  // fills both rows; the last character scrolls the window
  EXPECT_EQ(ScreenText(1, 4, 1), "efgh");
  EXPECT_EQ(ScreenText(1, 4, 2), "    ");
  EXPECT_EQ(CellColour(1, 2), "14/1");  // the new row is blank in the current colours
  EXPECT_EQ(ConsoleWhereX(), 1);
  EXPECT_EQ(ConsoleWhereY(), 2);
  EXPECT_EQ(ScreenText(5, 5, 1), " ");  // nothing outside the window
}

TEST_F(ConsoleTest, LineEndsAndBell) {
  ConsoleWindow(3, 3, 10, 5);
  ConsoleWrite("ab\r\ncd\a");
  EXPECT_EQ(ScreenText(3, 4, 3), "ab");
  EXPECT_EQ(ScreenText(3, 4, 4), "cd");
  EXPECT_EQ(Console.bellCount, 1u);
  EXPECT_EQ(ScreenText(5, 5, 4), " ");  // the bell is not written
  ConsoleWrite("\n\n");                 // LF on the last row scrolls
  EXPECT_EQ(ScreenText(3, 4, 3), "cd");
}

TEST_F(ConsoleTest, ClearFillsTheWindowAndClearEolStopsAtItsRightEdge) {
  ConsoleWrite(std::string(80, 'x'));
  ConsoleWindow(5, 1, 10, 1);
  ConsoleSetColours(7, 2);
  ConsoleGotoXY(3, 1);
  ConsoleClearEol();
  EXPECT_EQ(ScreenText(1, 12, 1), "xxxxxx    xx");
  EXPECT_EQ(CellColour(7, 1), "7/2");
  ConsoleClear();
  EXPECT_EQ(ScreenText(1, 12, 1), "xxxx      xx");
}

TEST(Cp865, DanishLettersAndBoxCharactersRoundTrip) {
  const std::string text = "æøåÆØÅ ═║╦╩┌─┐│└┘ ↑↓→←";
  const std::string bytes = Cp(text);
  EXPECT_EQ(bytes.size(), 22u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 145);
  EXPECT_EQ(static_cast<uint8_t>(bytes[7]), 205);
  EXPECT_EQ(static_cast<uint8_t>(bytes[18]), 24);
  EXPECT_EQ(Utf8FromCp865(bytes), text);
}

TEST_F(ConsoleTest, ResetLoadsTheFontSetAsTheOriginalGlyphs) {
  GlyphPattern font[256];
  for (int code = 0; code < 256; ++code) font[code].fill(static_cast<uint16_t>(code << 8));
  ConsoleSetOriginalFont(font);
  ConsoleReset();
  for (int code : {0, 65, 239, 255}) {
    EXPECT_EQ(Console.glyphs[code], font[code]) << "code " << code;
    EXPECT_EQ(OriginalGlyph(code), font[code]) << "code " << code;
  }
  // Without a font the stand-ins are back, and the next reset loads them.
  ConsoleSetOriginalFont(nullptr);
  EXPECT_NE(OriginalGlyph(65), font[65]);
  ConsoleReset();
  EXPECT_EQ(Console.glyphs[65], OriginalGlyph(65));
}

}  // namespace
}  // namespace kviro::test
