#include "editor/edit_mode.h"

namespace kviro {

void EditMode() {}

}  // namespace kviro
