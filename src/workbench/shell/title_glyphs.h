// The glyphs of the title page: the strokes of the block letters and the tiles of the emblem,
// loaded into codes 160..200 while the title page is shown.
#pragma once

#include "platform/console.h"

namespace kviro {

constexpr int kTitleGlyphFirst = 160;
constexpr int kTitleGlyphCount = 41;  // codes 160..200

// Two sets of the same pictures: A for display kinds 2 and above (one more pixel a row), B for
// kinds 0 and 1. Pattern k is the glyph of code 160 + k.
struct TitleGlyphSets {
  GlyphPattern A[kTitleGlyphCount];
  GlyphPattern B[kTitleGlyphCount];
};

extern const TitleGlyphSets TitleGlyphs;

// The character a terminal shows for each pattern, as it cannot load glyphs.
extern const char32_t TitleGlyphStandIns[kTitleGlyphCount];

// Codes of the letter strokes.
constexpr char kTitleCornerTopLeft = '\xA0';
constexpr char kTitleCornerTopRight = '\xA1';
constexpr char kTitleCornerBottomLeft = '\xA2';
constexpr char kTitleCornerBottomRight = '\xA3';
constexpr char kTitleLowerRight = '\xA4';  // the lower right half below a diagonal
constexpr char kTitleLowerLeft = '\xA5';
constexpr char kTitleUpperLeft = '\xA6';
constexpr char kTitleUpperRight = '\xA7';
constexpr char kTitleJoint = '\xA8';  // where two diagonal strokes meet a stem
constexpr int kTitleEmblemFirst = 177;

}  // namespace kviro
