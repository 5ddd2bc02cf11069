/*
 * Changes glyphs in the console's table and keeps beside them the characters a terminal shows
 * instead. Installing and restoring both go through WriteGlyph, which settles that character and
 * raises the console's revision. InstallGlyphs must run before RestoreGlyphs, which writes back
 * what it saved.
 */
#include "workbench/host/host_services.h"

namespace kviro {

DisplayKind HostDisplayKind = 0;
int HostCall159Count = 0;

DisplayKind QueryDisplayKind() {
  return HostDisplayKind;
}

GlyphPattern ReadGlyph(int code) {
  return Console.glyphs[code & 0xFF];
}

char32_t StandInForPattern(const GlyphPattern& pattern) {
  // Count the set pixels of each quadrant (8 columns by 8 rows each).
  int count[4] = {0, 0, 0, 0};  // upper left, upper right, lower left, lower right
  for (int r = 0; r < 16; ++r) {
    uint16_t bits = pattern[r];
    for (int b = 0; b < 8; ++b) {
      bool left = (bits >> (15 - b)) & 1;
      bool right = (bits >> (7 - b)) & 1;
      count[(r < 8 ? 0 : 2)] += left;
      count[(r < 8 ? 1 : 3)] += right;
    }
  }
  int mask = 0;
  for (int q = 0; q < 4; ++q) {
    // A quadrant counts as filled from 24 of its 64 pixels; a solid upper half gives mask 3, which
    // picks U+2580.
    if (count[q] >= 24) mask |= 1 << q;
  }
  static constexpr char32_t kQuadrants[16] = {
      U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
      U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
  return kQuadrants[mask];
}

void WriteGlyph(int code, const GlyphPattern& pattern, char32_t standIn) {
  code &= 0xFF;
  Console.glyphs[code] = pattern;
  if (pattern == OriginalGlyph(code)) {
    Console.glyphStandIn[code] = 0;
  } else {
    Console.glyphStandIn[code] = standIn != 0 ? standIn : StandInForPattern(pattern);
  }
  ++Console.revision;
}

void HostCall159() {
  ++HostCall159Count;
}

void HostHideCursor() {
  ConsoleSetCursorVisible(false);
}
void HostShowCursor() {
  ConsoleSetCursorVisible(true);
}

namespace {
GlyphPattern SavedWorkbenchGlyphs[16];  // codes 224..239
}

void InstallGlyphs() {
  DisplayKind kind = QueryDisplayKind();
  // A second call without a restore between would save the arrow as code 239's old glyph.
  for (int i = 0; i < 16; ++i) SavedWorkbenchGlyphs[i] = ReadGlyph(224 + i);
  GlyphPattern arrow{};
  if (kind < 2) {
    static constexpr uint16_t v[16] = {0, 120, 96, 80, 72, 4, 2};
    // The arrow takes the left half and the right is solid: row 1 gives 120 << 9 = 0xF000, stored
    // as 0xF0FF.
    for (int r = 0; r < 16; ++r) arrow[r] = static_cast<uint16_t>((v[r] << 9) | 0x00FF);
  } else {
    static constexpr uint16_t v[16] = {0, 0, 496, 480, 480, 304, 24, 12, 6, 3};
    for (int r = 0; r < 16; ++r) arrow[r] = static_cast<uint16_t>((v[r] << 7) | 0x00FF);
  }
  WriteGlyph(239, arrow, U'\u2196');
}

void RestoreGlyphs() {
  for (int i = 0; i < 16; ++i) WriteGlyph(224 + i, SavedWorkbenchGlyphs[i]);
}

}  // namespace kviro
