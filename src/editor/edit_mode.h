// Edit mode: typing a program into memory and setting A and P.
#pragma once

namespace kviro {

void EditMode();

}  // namespace kviro
