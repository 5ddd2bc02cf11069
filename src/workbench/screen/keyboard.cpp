/*
 * Turns the one or two bytes of a keypress into a single Key and, at a command's wait, lets the
 * scroll keys and F1 act on the panels before the caller gets that same key.
 */
#include "workbench/screen/keyboard.h"

#include "platform/terminal.h"
#include "workbench/screen/help_panel.h"
#include "workbench/screen/panels.h"

namespace kviro {

namespace {
constexpr int kScrollToEnd = 250;  // more than the panel can move: the first or the last page
}  // namespace

uint8_t LastKey = 0;

Key ReadWholeKey() {
  const uint8_t key = ReadKey();
  if (key != kKeyExtended) return Key{key, false};
  // The prefix is already taken, so this second read fetches the scan code; left unread, it would
  // pass for a plain key at the next wait.
  return Key{ReadKey(), true};
}

int ScrollDelta(Key key) {
  if (!key.extended) return 0;
  switch (key.code) {
    case kScanUp:
      return -1;
    case kScanDown:
      return 1;
    case kScanPgUp:
      return -kColumnCells;
    case kScanPgDn:
      return kColumnCells;
    case kScanCtrlPgUp:
      return -kScrollToEnd;
    case kScanCtrlPgDn:
      return kScrollToEnd;
    default:
      return 0;
  }
}

Key ReadCommandKey(WorkbenchKeys acting) {
  const Key key = ReadWholeKey();
  LastKey = key.code;
  if (acting.scroll) {
    const int delta = ScrollDelta(key);
    if (delta != 0) ScrollMemoryPanel(delta);
  }
  if (acting.help && IsExtendedKey(key, kScanF1)) ToggleHelpPanel();
  return key;
}

}  // namespace kviro
