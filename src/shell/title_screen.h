// The title page shown once at start-up.
#pragma once

namespace kviro {

void ShowTitleScreen();

}  // namespace kviro
