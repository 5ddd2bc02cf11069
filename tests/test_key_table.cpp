// The one table of which DOS key each key gives, for the terminal and the web page alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_table.h"
#include "platform/keys.h"
#include "terminal/key_map.h"

namespace kviro {
namespace {

// Shows key bytes readably in failure messages.
std::string Describe(KeyBytes key) {
  std::string out = "{";
  for (int i = 0; i < key.count; ++i) out += (i ? " " : "") + std::to_string(key.bytes[i]);
  return out + "}";
}

// Shows a sequence with its ESC spelt out.
std::string Readable(std::string_view sequence) {
  std::string out;
  for (char c : sequence) out += c == '\x1b' ? std::string("\\E") : std::string(1, c);
  return out;
}

// Describes a browser key press.
std::string Describe(const WebKeyPress& press) {
  std::string out = "code " + std::string(press.code) + ", key " + std::string(press.key);
  if (press.held.shift) out += " +Shift";
  if (press.held.ctrl) out += " +Ctrl";
  if (press.held.alt) out += " +Alt";
  if (press.meta) out += " +Meta";
  if (press.altGraph) out += " +AltGr";
  if (press.composing) out += " composing";
  return out;
}

constexpr KeyModifiers kPlain{};
constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kCtrl{false, true, false};
constexpr KeyModifiers kAlt{false, false, true};
constexpr KeyModifiers kCtrlShift{true, true, false};
constexpr KeyModifiers kCtrlAlt{false, true, true};

struct PcKeyCase {
  PcKey key;
  KeyModifiers held;
  KeyBytes dos;
};

TEST(KeyTable, PcKeysGiveTheBiosCodes) {
  const std::vector<PcKeyCase> cases = {
      {PcKey::Up, kPlain, ExtendedKey(72)},
      {PcKey::Down, kPlain, ExtendedKey(80)},
      {PcKey::Left, kPlain, ExtendedKey(75)},
      {PcKey::Right, kPlain, ExtendedKey(77)},
      {PcKey::PageUp, kPlain, ExtendedKey(73)},
      {PcKey::PageDown, kPlain, ExtendedKey(81)},
      {PcKey::Home, kPlain, ExtendedKey(71)},
      {PcKey::End, kPlain, ExtendedKey(79)},
      {PcKey::Insert, kPlain, ExtendedKey(82)},
      {PcKey::Delete, kPlain, ExtendedKey(83)},
      {PcKey::F1, kPlain, ExtendedKey(59)},
      {PcKey::F5, kPlain, ExtendedKey(63)},
      {PcKey::F10, kPlain, ExtendedKey(68)},
      {PcKey::F11, kPlain, ExtendedKey(133)},
      {PcKey::F12, kPlain, ExtendedKey(134)},
      // Shift: function keys of their own; the cursor keys stay themselves.
      {PcKey::F1, kShift, ExtendedKey(84)},
      {PcKey::F10, kShift, ExtendedKey(93)},
      {PcKey::F11, kShift, ExtendedKey(135)},
      {PcKey::F12, kShift, ExtendedKey(136)},
      {PcKey::Up, kShift, ExtendedKey(72)},
      {PcKey::PageDown, kShift, ExtendedKey(81)},
      // Ctrl.
      {PcKey::PageUp, kCtrl, ExtendedKey(kScanCtrlPgUp)},
      {PcKey::PageDown, kCtrl, ExtendedKey(kScanCtrlPgDn)},
      {PcKey::Left, kCtrl, ExtendedKey(115)},
      {PcKey::Right, kCtrl, ExtendedKey(116)},
      {PcKey::Up, kCtrl, ExtendedKey(141)},
      {PcKey::Down, kCtrl, ExtendedKey(145)},
      {PcKey::Home, kCtrl, ExtendedKey(119)},
      {PcKey::End, kCtrl, ExtendedKey(117)},
      {PcKey::Insert, kCtrl, ExtendedKey(146)},
      {PcKey::Delete, kCtrl, ExtendedKey(147)},
      {PcKey::F1, kCtrl, ExtendedKey(94)},
      {PcKey::F10, kCtrl, ExtendedKey(103)},
      {PcKey::F11, kCtrl, ExtendedKey(137)},
      {PcKey::F12, kCtrl, ExtendedKey(138)},
      {PcKey::F1, kCtrlShift, ExtendedKey(94)},  // Ctrl before Shift
      // Alt.
      {PcKey::F1, kAlt, ExtendedKey(104)},
      {PcKey::F10, kAlt, ExtendedKey(113)},
      {PcKey::F11, kAlt, ExtendedKey(139)},
      {PcKey::F12, kAlt, ExtendedKey(140)},
      {PcKey::Home, kAlt, ExtendedKey(151)},
      {PcKey::Up, kAlt, ExtendedKey(152)},
      {PcKey::PageUp, kAlt, ExtendedKey(153)},
      {PcKey::Left, kAlt, ExtendedKey(155)},
      {PcKey::Right, kAlt, ExtendedKey(157)},
      {PcKey::End, kAlt, ExtendedKey(159)},
      {PcKey::Down, kAlt, ExtendedKey(160)},
      {PcKey::PageDown, kAlt, ExtendedKey(161)},
      {PcKey::Insert, kAlt, ExtendedKey(162)},
      {PcKey::Delete, kAlt, ExtendedKey(163)},
      {PcKey::PageUp, kCtrlAlt, ExtendedKey(153)},  // Alt before Ctrl
      // The keys of control codes.
      {PcKey::Enter, kPlain, PlainKey(13)},
      {PcKey::Enter, kShift, PlainKey(13)},
      {PcKey::Enter, kCtrl, PlainKey(10)},
      {PcKey::Escape, kPlain, PlainKey(27)},
      {PcKey::Escape, kShift, PlainKey(27)},
      {PcKey::Backspace, kPlain, PlainKey(8)},
      {PcKey::Backspace, kCtrl, PlainKey(127)},
      {PcKey::Tab, kPlain, PlainKey(9)},
      {PcKey::Tab, kShift, ExtendedKey(15)},
      {PcKey::Tab, kCtrl, ExtendedKey(148)},
      // Alt with them is ESC and the key in a terminal, the browser's on a page.
      {PcKey::Enter, kAlt, kNoKey},
      {PcKey::Escape, kAlt, kNoKey},
      {PcKey::Backspace, kAlt, kNoKey},
      {PcKey::Tab, kAlt, kNoKey},
      {PcKey::None, kPlain, kNoKey},
  };
  for (const PcKeyCase& c : cases) {
    EXPECT_EQ(DosKeyFor(c.key, c.held), c.dos)
        << "key " << static_cast<int>(c.key) << " (shift " << c.held.shift << ", ctrl "
        << c.held.ctrl << ", alt " << c.held.alt << ") gives " << Describe(DosKeyFor(c.key, c.held))
        << ", expected " << Describe(c.dos);
  }
}

struct CharacterCase {
  char32_t ch;
  KeyBytes key;
};

TEST(KeyTable, CharactersBecomeTheirCodePageBytes) {
  const std::vector<CharacterCase> cases = {
      {U'a', PlainKey('a')},
      {U'Z', PlainKey('Z')},
      {U'~', PlainKey('~')},
      {U' ', PlainKey(kKeySpace)},
      {10, PlainKey(kKeyEnter)},  // Enter of a terminal without nonl()
      {13, PlainKey(kKeyEnter)},
      {8, PlainKey(kKeyBackspace)},
      {127, PlainKey(kKeyBackspace)},
      {9, PlainKey(kKeyTab)},
      {27, PlainKey(kKeyEsc)},
      {3, PlainKey(3)},  // Ctrl-C is an ordinary key
      {U'æ', PlainKey(145)},
      {U'Æ', PlainKey(146)},
      {U'ø', PlainKey(155)},
      {U'Ø', PlainKey(157)},
      {U'å', PlainKey(134)},
      {U'Å', PlainKey(143)},
      {U'é', PlainKey(130)},
      {U'¤', PlainKey(175)},
      {U'\u00A0', PlainKey(255)},
      {U'€', kUnknownKey},  // not in code page 865
      {U'\U0001F600', kUnknownKey},
      {U'§', kUnknownKey},       // the picture glyph of code 21 is no key
      {U'\u2191', kUnknownKey},  // nor that of code 24
      {0, kUnknownKey},          // a zero byte would start an extended key
  };
  for (const CharacterCase& c : cases) {
    EXPECT_EQ(DosKeyForCharacter(c.ch), c.key)
        << "U+" << std::hex << static_cast<unsigned>(c.ch) << " gives "
        << Describe(DosKeyForCharacter(c.ch)) << ", expected " << Describe(c.key);
  }
}

TEST(KeyTable, PastedTextTypesOneKeyPerCharacter) {
  const struct {
    std::string text;
    std::string keys;
  } cases[] = {
      {"", ""},
      {"E850\r", "E850\r"},
      {"12\n34\r\n56\r", "12\r34\r56\r"},  // a CR LF pair is one Enter
      {"\r\r\n", "\r\r"},
      {"æøå", "\x91\x9b\x86"},
      {"1€2", std::string("1\0\xff"
                          "2",
                          4)},  // an unknown key where the code page lacks it
      {"a\xff"
       "b",
       std::string("a\0\xff"
                   "b",
                   4)},  // a byte that is not UTF-8
      {"\t\x1b", "\t\x1b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DosKeysForText(c.text), c.keys) << Readable(c.text);
  }
}

struct WebCase {
  WebKeyPress press;
  KeyBytes dos;
};

// Builds a browser key press.
WebKeyPress Web(std::string_view code, std::string_view key, KeyModifiers held = {}) {
  WebKeyPress press;
  press.code = code;
  press.key = key;
  press.held = held;
  return press;
}

// The same with AltGr held (which some browsers report as Ctrl+Alt too).
WebKeyPress AltGr(std::string_view code, std::string_view key) {
  WebKeyPress press = Web(code, key, kCtrlAlt);
  press.altGraph = true;
  return press;
}

TEST(KeyTable, BrowserKeyPressesGiveDosKeysOrStayTheBrowsers) {
  WebKeyPress meta = Web("KeyA", "a");
  meta.meta = true;
  WebKeyPress composing = Web("KeyA", "a");
  composing.composing = true;
  const std::vector<WebCase> cases = {
      {Web("ArrowUp", "ArrowUp"), ExtendedKey(72)},
      {Web("ArrowDown", "ArrowDown"), ExtendedKey(80)},
      {Web("ArrowLeft", "ArrowLeft"), ExtendedKey(75)},
      {Web("ArrowRight", "ArrowRight"), ExtendedKey(77)},
      {Web("PageUp", "PageUp"), ExtendedKey(73)},
      {Web("PageDown", "PageDown"), ExtendedKey(81)},
      {Web("PageUp", "PageUp", kCtrl), ExtendedKey(132)},
      {Web("PageDown", "PageDown", kCtrl), ExtendedKey(118)},
      {Web("Home", "Home"), ExtendedKey(71)},
      {Web("End", "End"), ExtendedKey(79)},
      {Web("Delete", "Delete"), ExtendedKey(83)},
      {Web("F1", "F1"), ExtendedKey(59)},
      {Web("F5", "F5"), ExtendedKey(63)},
      {Web("F11", "F11"), ExtendedKey(133)},
      {Web("F12", "F12"), ExtendedKey(134)},
      {Web("F1", "F1", kShift), ExtendedKey(84)},
      {Web("ArrowLeft", "ArrowLeft", kCtrl), ExtendedKey(115)},
      {Web("ArrowRight", "ArrowRight", kCtrl), ExtendedKey(116)},
      {Web("ArrowLeft", "ArrowLeft", kAlt), ExtendedKey(155)},  // not the browser's Back
      {Web("F5", "F5", kCtrl), ExtendedKey(98)},
      {Web("Numpad8", "ArrowUp"), ExtendedKey(72)},  // the keypad with Num Lock off
      {Web("Numpad3", "PageDown"), ExtendedKey(81)},
      {Web("Numpad8", "8"), PlainKey('8')},
      {Web("Enter", "Enter"), PlainKey(13)},
      {Web("NumpadEnter", "Enter"), PlainKey(13)},
      {Web("Escape", "Escape"), PlainKey(27)},
      {Web("Backspace", "Backspace"), PlainKey(8)},
      {Web("Tab", "Tab"), PlainKey(9)},
      {Web("Space", " "), PlainKey(32)},
      {Web("KeyA", "a"), PlainKey('a')},
      {Web("KeyA", "A", kShift), PlainKey('A')},
      {Web("KeyQ", "a"), PlainKey('a')},  // the character, not the place, on another layout
      {Web("Digit7", "/", kShift), PlainKey('/')},
      {Web("Semicolon", "æ"), PlainKey(145)},
      {Web("Quote", "ø"), PlainKey(155)},
      {Web("BracketLeft", "å"), PlainKey(134)},
      {Web("Semicolon", "Æ", kShift), PlainKey(146)},
      {Web("Quote", "Ø", kShift), PlainKey(157)},
      {Web("BracketLeft", "Å", kShift), PlainKey(143)},
      {Web("Digit4", "¤", kShift), PlainKey(175)},
      {AltGr("Digit3", "£"), PlainKey(156)},
      {AltGr("Digit2", "@"), PlainKey('@')},
      {AltGr("KeyE", "€"), kUnknownKey},     // as in the terminal: a key DOS has no code for
      {Web("Backquote", "§"), kUnknownKey},  // a picture glyph of the code page is no key
      {AltGr("ArrowLeft", "ArrowLeft"), ExtendedKey(75)},
      // The browser's own.
      {Web("KeyC", "c", kCtrl), kNoKey},
      {Web("KeyV", "v", kCtrl), kNoKey},
      {Web("KeyR", "r", kCtrl), kNoKey},
      {Web("KeyF", "f", kAlt), kNoKey},
      {Web("Space", " ", kCtrl), kNoKey},
      {meta, kNoKey},
      {composing, kNoKey},
      {Web("BracketRight", "Dead"), kNoKey},
      {Web("ShiftLeft", "Shift", kShift), kNoKey},
      {Web("ControlLeft", "Control", kCtrl), kNoKey},
      {Web("", "Unidentified"), kNoKey},
      {Web("", ""), kNoKey},
      {Web("Tab", "Tab", kAlt), kNoKey},
  };
  for (const WebCase& c : cases) {
    EXPECT_EQ(DosKeyForWebKey(c.press), c.dos)
        << Describe(c.press) << " gives " << Describe(DosKeyForWebKey(c.press)) << ", expected "
        << Describe(c.dos);
  }
}

TEST(KeyTable, FunctionKeysAndAltWithCursorKeysActFromAnywhereOnThePage) {
  const struct {
    WebKeyPress press;
    bool anywhere;
  } cases[] = {
      {Web("F1", "F1"), true},
      {Web("F5", "F5"), true},
      {Web("F12", "F12"), true},
      {Web("F1", "F1", kShift), true},
      {Web("F5", "F5", kCtrl), true},
      {Web("ArrowLeft", "ArrowLeft", kAlt), true},
      {Web("Home", "Home", kAlt), true},
      {Web("ArrowLeft", "ArrowLeft"), false},  // moves in a text field
      {Web("ArrowLeft", "ArrowLeft", kCtrl), false},
      {Web("Enter", "Enter"), false},  // presses a button
      {Web("Space", " "), false},
      {Web("Tab", "Tab"), false},
      {Web("Escape", "Escape"), false},
      {Web("KeyA", "a"), false},
      {Web("Backspace", "Backspace"), false},
      {Web("KeyR", "r", kCtrl), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WebKeyActsAnywhere(c.press), c.anywhere) << Describe(c.press);
  }
}

// The keys a differential run of the two front ends found different, and a few more: the
// terminal's sequence and the browser's key press give the same DOS key.
TEST(KeyTable, TheTerminalAndThePageGiveTheSameKeys) {
  const struct {
    std::string sequence;
    WebKeyPress press;
    KeyBytes dos;
  } cases[] = {
      {"\x1b[23~", Web("F11", "F11"), ExtendedKey(133)},
      {"\x1b[24~", Web("F12", "F12"), ExtendedKey(134)},
      {"\x1b[1;2P", Web("F1", "F1", kShift), ExtendedKey(84)},
      {"\x1b[1;5P", Web("F1", "F1", kCtrl), ExtendedKey(94)},
      {"\x1b[1;5A", Web("ArrowUp", "ArrowUp", kCtrl), ExtendedKey(141)},
      {"\x1b[1;5B", Web("ArrowDown", "ArrowDown", kCtrl), ExtendedKey(145)},
      {"\x1b[1;5D", Web("ArrowLeft", "ArrowLeft", kCtrl), ExtendedKey(115)},
      {"\x1b[1;5C", Web("ArrowRight", "ArrowRight", kCtrl), ExtendedKey(116)},
      {"\x1b[1;2A", Web("ArrowUp", "ArrowUp", kShift), ExtendedKey(72)},
      {"\x1b[5;5~", Web("PageUp", "PageUp", kCtrl), ExtendedKey(132)},
      {"\x1b[6;5~", Web("PageDown", "PageDown", kCtrl), ExtendedKey(118)},
      {"\x1b[1;5H", Web("Home", "Home", kCtrl), ExtendedKey(119)},
      {"\x1b[1;3D", Web("ArrowLeft", "ArrowLeft", kAlt), ExtendedKey(155)},
      {"\x1b[15;2~", Web("F5", "F5", kShift), ExtendedKey(88)},
      {"\x1b[Z", Web("Tab", "Tab", kShift), ExtendedKey(15)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DosKeyForSequence(c.sequence), c.dos)
        << "terminal " << Readable(c.sequence) << " gives "
        << Describe(DosKeyForSequence(c.sequence)) << ", expected " << Describe(c.dos);
    EXPECT_EQ(DosKeyForWebKey(c.press), c.dos)
        << "page " << Describe(c.press) << " gives " << Describe(DosKeyForWebKey(c.press))
        << ", expected " << Describe(c.dos);
  }
  // A character outside the code page: the same unknown key from the terminal's character and
  // the browser's.
  EXPECT_EQ(DosKeyForCharacter(U'€'), DosKeyForWebKey(AltGr("KeyE", "€")));
}

}  // namespace
}  // namespace kviro
