// The code page 865 font of the web console (generated into cp865_font.cpp by
// scripts/make-web-font).
#pragma once

#include "platform/console.h"

namespace kviro {

// The glyph of each code page 865 byte, 8 pixels wide in the high-order bits, 16 rows.
extern const GlyphPattern kCp865Font[256];

}  // namespace kviro
