// Keys as the modes read them: a plain key or an extended key as one value, and the keys of the
// workbench itself (F1 for the help panel, the memory panel's scroll keys) acted on in this one
// place for every wait that lets them act.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace kviro {

// One key: a plain key byte, or the scan code of an extended key.
struct Key {
  uint8_t code = 0;
  bool extended = false;
};

// Whether a key is the plain key byte given (an extended key never is).
inline bool IsPlainKey(Key key, uint8_t code) {
  return !key.extended && key.code == code;
}

// Whether a key is the extended key with the scan code given.
inline bool IsExtendedKey(Key key, uint8_t scan) {
  return key.extended && key.code == scan;
}

// The workbench keys that act at a wait before its mode sees the key.
struct WorkbenchKeys {
  bool help = false;    // F1 shows or hides the help panel
  bool scroll = false;  // Up, Down, PgUp, PgDn, Ctrl+PgUp, Ctrl+PgDn scroll the memory panel
};

constexpr WorkbenchKeys kNoWorkbenchKeys{};             // dialog waits
constexpr WorkbenchKeys kHelpKey{true, false};          // Edit and IND, which move on their own
constexpr WorkbenchKeys kAllWorkbenchKeys{true, true};  // the menus, Run and Steprun

// The last key a command's wait read, an extended key's scan code in place of its prefix; a
// blank after PressAnyKey.
extern uint8_t LastKey;

// Reads one key, both bytes of an extended one; nothing acts and LastKey stays.
Key ReadWholeKey();

// Reads one key at a command's wait: the workbench keys given act, and the key becomes LastKey.
// The caller sees every key, one that acted too.
Key ReadCommandKey(WorkbenchKeys acting);

// The scroll of the memory panel a key stands for, or 0 for a key that does not scroll.
int ScrollDelta(Key key);

}  // namespace kviro
