/*
 * Editing ends at once as escaped, leaving the caller's text unchanged.
 */
#include "screen/line_input.h"

namespace kviro {

void EditLine(int, int, std::string&, bool& escaped, int) { escaped = true; }

std::string DefaultExtension(const std::string&) { return ""; }

}  // namespace kviro
