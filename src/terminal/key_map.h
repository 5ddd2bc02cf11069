// How terminal keys become the DOS key bytes the program reads: the terminal names each key
// (a terminfo capability, an escape sequence, a curses key code, a character), and the key table
// the web page shares says which DOS key it gives.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/key_table.h"

namespace kviro {

// A key the terminal named by a terminfo capability (kcuu1, kPRV5, kf11 ...).
struct CapabilityKey {
  const char* capability;
  PcKey key;
  KeyModifiers held;
};

// A key by the escape sequence a terminal sends for it: a PC key, or a character (the keypad).
struct SequenceKey {
  const char* sequence;
  PcKey key;
  KeyModifiers held;
  char32_t character = 0;  // with PcKey::None
};

// The DOS key of a table entry.
KeyBytes DosKeyOf(const CapabilityKey& entry);
KeyBytes DosKeyOf(const SequenceKey& entry);

// The terminfo key capabilities that have a DOS counterpart.
std::span<const CapabilityKey> KeyCapabilities();

// Escape sequences that terminals send even where their terminfo entry lacks them.
std::span<const SequenceKey> FallbackSequences();

// The sequences of the numeric keypad in application mode; they stand for plain characters.
std::span<const SequenceKey> KeypadSequences();

// The sequences xterm-like terminals send for keys with Shift, Alt or Ctrl held down; learned so
// that such a key arrives as one key rather than as ESC and a few characters.
std::vector<std::string> ModifiedKeySequences();

// The DOS key for a terminfo key capability; the unknown extended key when it has none.
KeyBytes DosKeyForCapability(std::string_view capability);

// The DOS key for an escape sequence, those of the tables and xterm's sequences of keys with
// modifiers held; the unknown extended key for any other.
KeyBytes DosKeyForSequence(std::string_view sequence);

// Whether the bytes after an ESC, as far as they came, begin an escape sequence (CSI or SS3)
// rather than a key typed after ESC; and whether they are a whole one.
bool StartsEscapeSequence(std::string_view afterEsc);
bool EndsEscapeSequence(std::string_view afterEsc);

// One read of the terminal's input as get_wch gives it: OK with a character, KEY_CODE_YES with a
// key code, ERR with nothing.
struct TerminalRead {
  int result = -1;
  uint32_t ch = 0;
};

// What followed an ESC: the keys of the ESC and of what came with it, and the read after them,
// to be taken as any other (its result ERR when there is none).
struct AfterEsc {
  std::vector<KeyBytes> keys;
  TerminalRead next;
};

// Takes what followed an ESC at once, read(false) giving it: the rest of an escape sequence
// curses does not know is one key (read(true) gives the rest, which may take a little longer);
// anything else was typed after the ESC (fast, pasted, or with Alt) and is a key of its own.
AfterEsc TakeAfterEsc(const std::function<TerminalRead(bool rest)>& read);

// Takes what followed a CR at once, read(false) giving it: an LF right behind it ends the same
// line (a pasted CR LF is one Enter, as the page types it) and is taken with it; any other read
// is handed back, to be taken as any other (ERR when there is none).
TerminalRead TakeAfterCr(const std::function<TerminalRead(bool rest)>& read);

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
