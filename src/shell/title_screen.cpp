#include "shell/title_screen.h"

namespace kviro {

void ShowTitleScreen() {}

}  // namespace kviro
