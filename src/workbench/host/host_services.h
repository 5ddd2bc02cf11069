// The host's display services: the display kind, the character generator, the cursor shape and
// one further host call.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace kviro {

// 0 and 2: colour; other values: monochrome. 2 and above select the finer glyph sets.
using DisplayKind = uint8_t;

// What the host reports as the display kind (set by the entry point from the terminal).
extern DisplayKind HostDisplayKind;

// How often the host call has been made (this platform has no counterpart; it is recorded).
extern int HostCall159Count;

// The display kind the host reports.
DisplayKind QueryDisplayKind();

// Reads the glyph pattern of a code.
GlyphPattern ReadGlyph(int code);

// Loads a glyph pattern for a code. standIn is the Unicode character a terminal shows for the
// new pattern (0: derived from the pattern's bits); writing back the original pattern of a code
// brings back its usual character.
void WriteGlyph(int code, const GlyphPattern& pattern, char32_t standIn = 0);

// The one further host call, made at start-up and after each listing.
void HostCall159();

// The cursor shape: hidden, or a block over the whole cell.
void HostHideCursor();
void HostShowCursor();

// Saves codes 224..239 and installs the arrow glyph at 239.
void InstallGlyphs();

// Puts codes 224..239 back as they were before InstallGlyphs.
void RestoreGlyphs();

// A Unicode character that resembles a glyph pattern (quadrant blocks by pixel density).
char32_t StandInForPattern(const GlyphPattern& pattern);

}  // namespace kviro
