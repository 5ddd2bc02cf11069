#include "workbench/screen/line_input.h"

#include <algorithm>

#include "core/path_names.h"
#include "platform/keys.h"
#include "workbench/screen/keyboard.h"
#include "workbench/screen/screen_services.h"

namespace kviro {

namespace {

constexpr int kLastInsertAt = 49;  // characters are inserted only before positions 1..49

// The field on screen: the output window is the field's row from its first column, one column
// wider than the field where there is room, so that writing the field's last column never
// wraps or scrolls. Writes are clipped to the field.
struct Field {
  int x = 1, y = 1;
  int columns = 1;  // how many columns may be written
};

// Makes the field's row the output window.
void OpenFieldWindow(const Field& field, int w) {
  const int right = field.x + w;
  SetWindow(field.x, field.y, std::min(80, right + 1), field.y);
}

// Writes text from the field's first column, cut at the field's right edge.
void WriteInField(const Field& field, std::string_view text) {
  GotoXY(1, 1);
  WriteText(text.substr(0, static_cast<size_t>(field.columns)));
}

// Blanks the whole field in the given colours.
void BlankField(const Field& field, ColourPair colours) {
  SetColours(colours);
  WriteInField(field, std::string(static_cast<size_t>(field.columns), ' '));
}

// Places the screen cursor at a text position (kept inside the field).
void MoveFieldCursor(const Field& field, int position) {
  GotoXY(std::min(position, field.columns), 1);
}

// Writes the whole text again (with a blank behind it after a deletion) and moves the cursor.
void RedrawField(const Field& field, const std::string& text, bool afterDeletion, int position) {
  WriteInField(field, afterDeletion ? text + " " : text);
  MoveFieldCursor(field, position);
}

}  // namespace

bool EditLine(int x, int y, std::string& text, int w) {
  return EditLineTracked(x, y, text, w).entered;
}

LineEdit EditLineTracked(int x, int y, std::string& text, int w) {
  Field field;
  field.x = x;
  field.y = y;
  field.columns = std::max(1, std::min(w + 1, 80 - x));
  if (text.size() > kLongestEditText) text.resize(kLongestEditText);

  OpenFieldWindow(field, w);
  const ColourPair background = CurrentColours();
  BlankField(field, background);
  SetColours(CurrentPalette.InputField);
  WriteInField(field, text);

  const std::string saved = text;
  int position = static_cast<int>(text.size()) + 1;
  bool fresh = true;
  bool done = false;
  bool escaped = false;
  bool edited = false;
  MoveFieldCursor(field, position);
  ShowCursor();

  while (!done) {
    const Key pressed = ReadWholeKey();
    const uint8_t key = pressed.extended ? kKeyExtended : pressed.code;
    const int length = static_cast<int>(text.size());
    if (key >= 32 && key <= 126) {
      if (fresh) {
        BlankField(field, CurrentPalette.DialogBox);
        SetColours(CurrentPalette.InputField);
        text.clear();
        position = 1;
        MoveFieldCursor(field, position);
      }
      if (position <= kLastInsertAt) {
        text.insert(text.begin() + (position - 1), static_cast<char>(key));
        if (text.size() > kLongestEditText) text.resize(kLongestEditText);
        ++position;
        RedrawField(field, text, false, position);
        edited = true;
      } else {
        Beep();
      }
      fresh = false;
    } else if (key == kKeyBackspace) {
      if (position > 1) {
        text.erase(static_cast<size_t>(position - 2), 1);
        --position;
        RedrawField(field, text, true, position);
        fresh = false;
        edited = true;
      }
    } else if (key == kKeyEnter) {
      done = true;
    } else if (key == kKeyEsc) {
      text = saved;
      escaped = true;
      done = true;
    } else if (key == kKeyExtended) {
      const uint8_t scan = pressed.code;
      if (scan == kScanLeft) {
        if (position > 1) {
          --position;
          MoveFieldCursor(field, position);
          fresh = false;
        }
      } else if (scan == kScanRight) {
        if (position <= length) {
          ++position;
          MoveFieldCursor(field, position);
        }
      } else if (scan == kScanDelete) {
        if (position <= length) {
          text.erase(static_cast<size_t>(position - 1), 1);
          RedrawField(field, text, true, position);
          edited = true;
        }
      } else {
        Beep();
      }
    } else {
      Beep();
    }
  }
  RestoreColours();
  FullScreen();
  return {!escaped, edited && !escaped};
}

std::string DefaultExtension(const std::string& name) {
  return DefaultExtensionOf(name);
}

}  // namespace kviro
