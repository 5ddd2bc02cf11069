// How terminal keys become the DOS key bytes the program reads: plain keys as one byte, extended
// keys as a zero byte followed by a scan code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kviro {

// The one or two bytes one key press delivers.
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

// A key the terminal named by a terminfo capability (kcuu1, kPRV5, kf11 ...).
struct CapabilityKey {
  const char* capability;
  KeyBytes key;
};

// A key by the escape sequence a terminal sends for it.
struct SequenceKey {
  const char* sequence;
  KeyBytes key;
};

// The terminfo key capabilities that have a DOS counterpart.
std::span<const CapabilityKey> KeyCapabilities();

// Escape sequences that terminals send even where their terminfo entry lacks them.
std::span<const SequenceKey> FallbackSequences();

// The sequences of the numeric keypad in application mode; they stand for plain characters.
std::span<const SequenceKey> KeypadSequences();

// The sequences xterm-like terminals send for keys with Shift, Alt or Ctrl held down; learned so
// that such a key arrives as one (mostly unknown) key rather than as ESC and a few characters.
std::vector<std::string> ModifiedKeySequences();

// The DOS key for a character as the terminal delivers it (a Unicode code point).
KeyBytes DosKeyForCharacter(char32_t ch);

// The DOS key for a terminfo key capability; the unknown extended key when it has none.
KeyBytes DosKeyForCapability(std::string_view capability);

// The DOS key for an escape sequence; the unknown extended key when it has none.
KeyBytes DosKeyForSequence(std::string_view sequence);

// Curses key codes (those of this terminal) and the DOS keys they stand for.
struct KeyCodeMap {
  std::unordered_map<int, KeyBytes> keys;
};

// Records a curses key code, unless the code already has a key.
void AddKeyCode(KeyCodeMap& map, int code, KeyBytes key);

// Records the curses key codes that are the same on every terminal (KEY_UP, KEY_F(1) ...).
void AddStandardKeyCodes(KeyCodeMap& map);

// The DOS key for a curses key code; the unknown extended key for codes not recorded.
KeyBytes DosKeyForCode(const KeyCodeMap& map, int code);

}  // namespace kviro
