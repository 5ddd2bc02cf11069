/*
 * Keeps a text screen in one global object that the functions here change. Writing puts cells at
 * an absolute cursor in the current colours, while callers give positions relative to the window.
 * Character output wraps and scrolls inside the window, so cells outside it stay untouched. Output
 * and clearing raise the revision count, which lets a renderer notice new content.
 */
#include "platform/console.h"

#include <algorithm>

namespace kviro {

VirtualConsole Console;

namespace {
const GlyphPattern* OriginalFont = nullptr;  // the font ConsoleReset loads; nullptr: stand-ins
}  // namespace

void ConsoleSetOriginalFont(const GlyphPattern* glyphs) {
  OriginalFont = glyphs;
}

GlyphPattern OriginalGlyph(int code) {
  // The mask keeps the index within the 256 glyphs.
  if (OriginalFont != nullptr) return OriginalFont[code & 0xFF];
  // A deterministic pattern per code; real fonts are not needed, only distinct, exact data.
  GlyphPattern p{};
  // Adding 1 gives code 0 a nonzero seed, because the xor and shift steps below would turn zero
  // into zero for all 16 rows.
  uint32_t x = 0x9E3779B9u * static_cast<uint32_t>(code + 1);
  for (int r = 0; r < 16; ++r) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    p[r] = static_cast<uint16_t>((x & 0xFF00u) | 0x00FFu);
  }
  return p;
}

void ConsoleReset() {
  // The assignment below sets the count back to 0, so it is saved first.
  const uint64_t revision = Console.revision;
  Console = VirtualConsole{};
  for (int i = 0; i < 256; ++i) Console.glyphs[i] = OriginalGlyph(i);
  Console.revision = revision + 1;  // a renderer must not take the new state for the old
}

void ConsoleWindow(int x1, int y1, int x2, int y2) {
  x1 = std::clamp(x1, 1, kScreenColumns);
  // The lower bound is the clamped x1, so the window keeps at least one column: x1 = 70 with x2 =
  // 60 gives 70..70. Rows work the same way.
  x2 = std::clamp(x2, x1, kScreenColumns);
  y1 = std::clamp(y1, 1, kScreenRows);
  y2 = std::clamp(y2, y1, kScreenRows);
  Console.windowLeft = x1;
  Console.windowTop = y1;
  Console.windowRight = x2;
  Console.windowBottom = y2;
  Console.cursorX = x1;
  Console.cursorY = y1;
}

// Blanks columns x1..x2 of row y (absolute, 1-based) in the current colours.
static void BlankCells(int y, int x1, int x2) {
  ConsoleCell blank{' ', Console.fg, Console.bg};
  ConsoleCell* row = Console.cells[y - 1];
  for (int x = x1; x <= x2; ++x) row[x - 1] = blank;
}

void ConsoleClear() {
  for (int y = Console.windowTop; y <= Console.windowBottom; ++y) {
    BlankCells(y, Console.windowLeft, Console.windowRight);
  }
  Console.cursorX = Console.windowLeft;
  Console.cursorY = Console.windowTop;
  ++Console.revision;
}

void ConsoleClearEol() {
  BlankCells(Console.cursorY, Console.cursorX, Console.windowRight);
  ++Console.revision;
}

void ConsoleGotoXY(int x, int y) {
  int ax = Console.windowLeft + x - 1;
  int ay = Console.windowTop + y - 1;
  // The absolute position is checked against the window, not the screen. With the left edge at 28,
  // x = 3 means column 30.
  if (x < 1 || y < 1 || ax > Console.windowRight || ay > Console.windowBottom) return;
  Console.cursorX = ax;
  Console.cursorY = ay;
}

int ConsoleWhereX() {
  return Console.cursorX - Console.windowLeft + 1;
}
int ConsoleWhereY() {
  return Console.cursorY - Console.windowTop + 1;
}

void ConsoleSetColours(int fg, int bg) {
  // Values outside the range wrap instead of being clamped: foreground 17 becomes 1.
  Console.fg = static_cast<uint8_t>(fg & 15);
  Console.bg = static_cast<uint8_t>(bg & 7);
}
void ConsoleSetForeground(int fg) {
  Console.fg = static_cast<uint8_t>(fg & 15);
}
void ConsoleSetBackground(int bg) {
  Console.bg = static_cast<uint8_t>(bg & 7);
}

// Moves the cursor one row down, scrolling the window up when it is on the last row.
static void LineFeed() {
  VirtualConsole& c = Console;
  if (c.cursorY < c.windowBottom) {
    ++c.cursorY;
    return;
  }
  for (int y = c.windowTop; y < c.windowBottom; ++y) {
    // Index y is the row below the 1-based row y. Going from the top down, a row is copied before
    // it is overwritten. Index windowRight is one past the last column copied.
    std::copy(&c.cells[y][c.windowLeft - 1], &c.cells[y][c.windowRight],
              &c.cells[y - 1][c.windowLeft - 1]);
  }
  BlankCells(c.windowBottom, c.windowLeft, c.windowRight);
}

void ConsoleWriteChar(uint8_t ch) {
  VirtualConsole& c = Console;
  switch (ch) {
    case 7:
      ++c.bellCount;
      break;
    case 13:
      c.cursorX = c.windowLeft;
      break;
    case 10:
      LineFeed();
      break;
    default:
      c.cells[c.cursorY - 1][c.cursorX - 1] = ConsoleCell{ch, c.fg, c.bg};
      if (c.cursorX < c.windowRight) {
        ++c.cursorX;
      } else {
        // The wrap follows at once, so filling the window's bottom right cell already scrolls it.
        c.cursorX = c.windowLeft;
        LineFeed();
      }
      break;
  }
  ++c.revision;
}

void ConsoleWrite(std::string_view text) {
  VirtualConsole& c = Console;
  for (char raw : text) {
    uint8_t ch = static_cast<uint8_t>(raw);
    // Fast path for ordinary characters that stay on the row.
    if (ch != 7 && ch != 10 && ch != 13 && c.cursorX < c.windowRight) {
      c.cells[c.cursorY - 1][c.cursorX - 1] = ConsoleCell{ch, c.fg, c.bg};
      ++c.cursorX;
    } else {
      // Control codes and the window's last column go through the full path, which alone handles
      // wrapping and scrolling.
      ConsoleWriteChar(ch);
    }
  }
  // The fast path does not count its changes, so this covers the whole text.
  ++c.revision;
}

void ConsoleNewLine() {
  ConsoleWriteChar(13);
  ConsoleWriteChar(10);
}

void ConsoleSetCursorVisible(bool visible) {
  Console.cursorVisible = visible;
  ++Console.revision;
}

}  // namespace kviro
