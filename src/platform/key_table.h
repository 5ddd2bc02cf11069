// Which DOS key each key of a PC keyboard gives: the one table both front ends use. The terminal
// names its keys from terminfo and escape sequences, the web page from the browser's key events;
// what the workbench then reads is decided here alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace kviro {

// The one or two bytes one key press delivers; none for a key that is not the workbench's.
struct KeyBytes {
  uint8_t count = 0;
  uint8_t bytes[2] = {0, 0};
  bool operator==(const KeyBytes&) const = default;
};

// A plain key: one byte.
constexpr KeyBytes PlainKey(uint8_t byte) {
  return KeyBytes{1, {byte, 0}};
}

// An extended key: the zero prefix and the scan code.
constexpr KeyBytes ExtendedKey(uint8_t scan) {
  return KeyBytes{2, {0, scan}};
}

constexpr KeyBytes kNoKey{};                                 // the key is not the workbench's
constexpr KeyBytes kUnknownKey = ExtendedKey(kScanUnknown);  // a key DOS has no code for

// The keys of a PC keyboard that are not characters.
enum class PcKey : uint8_t {
  None,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Enter,
  Escape,
  Backspace,
  Tab,
};

// The modifier keys held down with a key.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The DOS key a PC key gives with the modifiers held, as the PC's BIOS reports it: Alt before
// Ctrl before Shift where several are held. Alt with Enter, ESC, Backspace or Tab gives none (a
// terminal sends those as ESC and the key, a browser keeps them).
KeyBytes DosKeyFor(PcKey key, KeyModifiers held);

// The DOS key of a typed character (a Unicode code point): ASCII and the code page's upper half
// as their bytes, Enter and Backspace by their control codes; a character the code page lacks,
// or one of its picture glyphs, is the unknown key.
KeyBytes DosKeyForCharacter(char32_t ch);

// The DOS keys of a text typed at once (pasted), from UTF-8: one key per character, a CR LF
// pair as one Enter; bytes that are not UTF-8 are unknown keys.
std::string DosKeysForText(std::string_view utf8);

// A key press as a web browser reports it (KeyboardEvent).
struct WebKeyPress {
  std::string_view code;  // the key's place: "ArrowUp", "F1", "Numpad8", "KeyA" ...
  std::string_view key;   // its meaning: "ArrowUp", "a", "æ", "Dead" ...
  KeyModifiers held;
  bool meta = false;       // the Windows or Command key
  bool altGraph = false;   // AltGr, which types characters
  bool composing = false;  // part of an input method's composition
};

// The DOS key of a browser key press; none where the key stays the browser's (Ctrl or Alt with
// a character, the Command key, composing, dead keys, modifiers alone).
KeyBytes DosKeyForWebKey(const WebKeyPress& press);

// Whether a browser key press goes to the workbench even while a control beside the screen has
// the focus: the keys a browser has an action of its own for and a control has no use for (the
// function keys, Alt with the cursor keys).
bool WebKeyActsAnywhere(const WebKeyPress& press);

}  // namespace kviro
