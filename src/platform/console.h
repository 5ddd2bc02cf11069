// The virtual 80x25 text console: the one truth of what the screen shows. Every screen write of
// the program lands here; the terminal backend renders it, tests read it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kviro {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

struct ConsoleCell {
  uint8_t ch = ' ';  // code page 865 byte
  uint8_t fg = 7;    // 0..15
  uint8_t bg = 0;    // 0..7
  bool operator==(const ConsoleCell&) const = default;
};

// A glyph pattern: 16 rows from the top, a row's pixels in its high-order bits.
using GlyphPattern = std::array<uint16_t, 16>;

struct VirtualConsole {
  ConsoleCell cells[kScreenRows][kScreenColumns];
  int windowLeft = 1, windowTop = 1, windowRight = kScreenColumns, windowBottom = kScreenRows;
  int cursorX = 1, cursorY = 1;  // absolute, 1-based
  uint8_t fg = 7, bg = 0;        // current colours
  bool cursorVisible = true;     // false: hidden; true: a block filling the cell
  uint64_t bellCount = 0;
  uint64_t revision = 0;     // grows with every change, so a renderer can skip unchanged frames
  bool breakCheck = true;    // the Ctrl-Break check; the program switches it off
  GlyphPattern glyphs[256];  // the character generator
  char32_t
      glyphStandIn[256];  // what a terminal shows for a code whose glyph was replaced; 0: usual
};

extern VirtualConsole Console;

// Puts the console in its power-on state: blank light grey on black, full window, cursor shown,
// the original glyphs loaded.
void ConsoleReset();

// The original glyph of a code: from the font set by ConsoleSetOriginalFont, else a fixed
// stand-in font, distinct per code.
GlyphPattern OriginalGlyph(int code);

// Makes a font of 256 glyphs the original glyphs that ConsoleReset loads (nullptr: the stand-in
// font again). For a front end that draws the glyphs itself.
void ConsoleSetOriginalFont(const GlyphPattern* glyphs);

// Makes columns x1..x2, rows y1..y2 (1-based, inclusive) the output window; the cursor goes to
// its top left.
void ConsoleWindow(int x1, int y1, int x2, int y2);

// Fills the window with blanks in the current colours and puts the cursor at its top left.
void ConsoleClear();

// Blanks from the cursor to the window's right edge in the current colours.
void ConsoleClearEol();

// Moves the cursor to (x, y) relative to the window; positions outside the window are ignored.
void ConsoleGotoXY(int x, int y);

// The cursor position relative to the window.
int ConsoleWhereX();
int ConsoleWhereY();

// Sets the colours of what is written next: foreground 0..15, background 0..7.
void ConsoleSetColours(int fg, int bg);
void ConsoleSetForeground(int fg);
void ConsoleSetBackground(int bg);

// Writes code page 865 text at the cursor: wraps after the window's last column, scrolls the
// window below its last row; CR and LF move the cursor, BEL (7) sounds the bell.
void ConsoleWrite(std::string_view text);
void ConsoleWriteChar(uint8_t ch);

// A line end: CR LF.
void ConsoleNewLine();

// Shows or hides the text cursor.
void ConsoleSetCursorVisible(bool visible);

// Absolute cell access, 1-based.
inline const ConsoleCell& ConsoleCellAt(int x, int y) {
  return Console.cells[y - 1][x - 1];
}

}  // namespace kviro
