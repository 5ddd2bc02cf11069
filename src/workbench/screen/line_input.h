// The one-line text editor for file names, masks and paths, and the default-extension rule.
#pragma once

#include <cstddef>
#include <string>

namespace kviro {

constexpr size_t kLongestEditText = 80;  // the longest text EditLine holds; a longer one is cut

// Edits text in place in the field of columns x..x+w of row y; true when the user ended with
// Enter, false for ESC, which gives the text back as it was.
bool EditLine(int x, int y, std::string& text, int w);

// How an edit of a line ended: with Enter (else ESC), and whether any key changed the text —
// typing the text that stood there again counts as a change.
struct LineEdit {
  bool entered = false;
  bool edited = false;
};

// Edits text in place as EditLine does, telling also whether any key changed it.
LineEdit EditLineTracked(int x, int y, std::string& text, int w);

// ".KVR" when the name's last component has no dot and at most 8 characters, else "".
std::string DefaultExtension(const std::string& name);

}  // namespace kviro
