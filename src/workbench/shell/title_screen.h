// The title page shown once at start-up.
#pragma once

namespace kviro {

// Shows the title page with its own glyphs until a key is pressed, then leaves a black screen.
void ShowTitleScreen();

}  // namespace kviro
