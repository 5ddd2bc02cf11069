#include "platform/key_table.h"

#include "platform/cp865.h"

namespace kviro {
namespace {

constexpr uint8_t kCtrlEnter = 10;       // Ctrl+Enter: a line feed
constexpr uint8_t kCtrlBackspace = 127;  // Ctrl+Backspace: DEL

// The scan codes of one key: alone (or with Shift), with Shift, with Ctrl, with Alt; 0 where
// the BIOS has none of its own (the key alone stands in for Shift).
struct ScanCodes {
  PcKey key;
  uint8_t plain, shift, ctrl, alt;
};

// The cursor and function keys of the PC keyboard, with the enhanced keyboard's codes.
constexpr ScanCodes kExtendedKeys[] = {
    {PcKey::Up, kScanUp, 0, 141, 152},
    {PcKey::Down, kScanDown, 0, 145, 160},
    {PcKey::Left, kScanLeft, 0, 115, 155},
    {PcKey::Right, kScanRight, 0, 116, 157},
    {PcKey::Home, kScanHome, 0, 119, 151},
    {PcKey::End, kScanEnd, 0, 117, 159},
    {PcKey::PageUp, kScanPgUp, 0, kScanCtrlPgUp, 153},
    {PcKey::PageDown, kScanPgDn, 0, kScanCtrlPgDn, 161},
    {PcKey::Insert, kScanInsert, 0, 146, 162},
    {PcKey::Delete, kScanDelete, 0, 147, 163},
    {PcKey::F1, kScanF1, 84, 94, 104},
    {PcKey::F2, 60, 85, 95, 105},
    {PcKey::F3, 61, 86, 96, 106},
    {PcKey::F4, 62, 87, 97, 107},
    {PcKey::F5, kScanF5, 88, 98, 108},
    {PcKey::F6, 64, 89, 99, 109},
    {PcKey::F7, 65, 90, 100, 110},
    {PcKey::F8, 66, 91, 101, 111},
    {PcKey::F9, 67, 92, 102, 112},
    {PcKey::F10, kScanF10, 93, 103, 113},
    {PcKey::F11, kScanF11, 135, 137, 139},
    {PcKey::F12, kScanF12, 136, 138, 140},
};

constexpr uint8_t kScanShiftTab = 15;
constexpr uint8_t kScanCtrlTab = 148;

// The PC keys by the names a browser gives their places (KeyboardEvent.code).
constexpr struct {
  std::string_view name;
  PcKey key;
} kWebCodes[] = {
    {"ArrowUp", PcKey::Up},     {"ArrowDown", PcKey::Down},
    {"ArrowLeft", PcKey::Left}, {"ArrowRight", PcKey::Right},
    {"Home", PcKey::Home},      {"End", PcKey::End},
    {"PageUp", PcKey::PageUp},  {"PageDown", PcKey::PageDown},
    {"Insert", PcKey::Insert},  {"Delete", PcKey::Delete},
    {"F1", PcKey::F1},          {"F2", PcKey::F2},
    {"F3", PcKey::F3},          {"F4", PcKey::F4},
    {"F5", PcKey::F5},          {"F6", PcKey::F6},
    {"F7", PcKey::F7},          {"F8", PcKey::F8},
    {"F9", PcKey::F9},          {"F10", PcKey::F10},
    {"F11", PcKey::F11},        {"F12", PcKey::F12},
    {"Enter", PcKey::Enter},    {"NumpadEnter", PcKey::Enter},
    {"Escape", PcKey::Escape},  {"Backspace", PcKey::Backspace},
    {"Tab", PcKey::Tab},
};

// The same keys by their meaning (KeyboardEvent.key), for the keypad with Num Lock off.
constexpr struct {
  std::string_view name;
  PcKey key;
} kWebKeys[] = {
    {"ArrowUp", PcKey::Up},       {"ArrowDown", PcKey::Down},    {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right}, {"Home", PcKey::Home},         {"End", PcKey::End},
    {"PageUp", PcKey::PageUp},    {"PageDown", PcKey::PageDown}, {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
};

// Whether a key is one of the function keys F1..F12.
bool IsFunctionKey(PcKey key) {
  return key >= PcKey::F1 && key <= PcKey::F12;
}

// Whether a key moves the cursor (the arrows, Home, End, the page keys, Insert, Delete).
bool IsCursorKey(PcKey key) {
  return key >= PcKey::Up && key <= PcKey::Delete;
}

// The PC key a browser key press names, by its place first, then by its meaning.
PcKey WebPcKey(const WebKeyPress& press) {
  for (const auto& entry : kWebCodes) {
    if (press.code == entry.name) return entry.key;
  }
  for (const auto& entry : kWebKeys) {
    if (press.key == entry.name) return entry.key;
  }
  return PcKey::None;
}

// The one character of a key's meaning, or 0 when it is a name ("Shift", "Dead") or empty.
char32_t WebCharacter(std::string_view key) {
  if (key.empty()) return 0;
  const Utf8Char first = DecodeUtf8(key, 0);
  if (!first.valid || first.length != key.size()) return 0;
  return first.ch;
}

}  // namespace

KeyBytes DosKeyFor(PcKey key, KeyModifiers held) {
  switch (key) {
    case PcKey::None:
      return kNoKey;
    case PcKey::Enter:
      if (held.alt) return kNoKey;
      return PlainKey(held.ctrl ? kCtrlEnter : kKeyEnter);
    case PcKey::Escape:
      if (held.alt) return kNoKey;
      return PlainKey(kKeyEsc);
    case PcKey::Backspace:
      if (held.alt) return kNoKey;
      return PlainKey(held.ctrl ? kCtrlBackspace : kKeyBackspace);
    case PcKey::Tab:
      if (held.alt) return kNoKey;
      if (held.ctrl) return ExtendedKey(kScanCtrlTab);
      return held.shift ? ExtendedKey(kScanShiftTab) : PlainKey(kKeyTab);
    default:
      break;
  }
  for (const ScanCodes& codes : kExtendedKeys) {
    if (codes.key != key) continue;
    uint8_t scan = codes.plain;
    if (held.alt) {
      scan = codes.alt;
    } else if (held.ctrl) {
      scan = codes.ctrl;
    } else if (held.shift && codes.shift != 0) {
      scan = codes.shift;
    }
    return ExtendedKey(scan);
  }
  return kUnknownKey;
}

KeyBytes DosKeyForCharacter(char32_t ch) {
  switch (ch) {
    case 0:
      return kUnknownKey;  // a zero byte would read as the extended-key prefix
    case 10:
    case 13:
      return PlainKey(kKeyEnter);
    case 8:
    case 127:
      return PlainKey(kKeyBackspace);
    default:
      break;
  }
  if (ch < 127) return PlainKey(static_cast<uint8_t>(ch));
  const int code = UnicodeToCp865(ch);
  if (code < 128) return kUnknownKey;  // not in the code page, or one of its picture glyphs
  return PlainKey(static_cast<uint8_t>(code));
}

std::string DosKeysForText(std::string_view utf8) {
  std::string keys;
  for (size_t pos = 0; pos < utf8.size();) {
    const Utf8Char c = DecodeUtf8(utf8, pos);
    pos += c.length;
    if (c.valid && c.ch == '\r' && pos < utf8.size() && utf8[pos] == '\n') ++pos;
    const KeyBytes key = c.valid ? DosKeyForCharacter(c.ch) : kUnknownKey;
    keys.append(reinterpret_cast<const char*>(key.bytes), key.count);
  }
  return keys;
}

KeyBytes DosKeyForWebKey(const WebKeyPress& press) {
  if (press.composing || press.meta) return kNoKey;
  KeyModifiers held = press.held;
  if (press.altGraph) held.ctrl = held.alt = false;  // AltGr may report itself as Ctrl+Alt
  const PcKey key = WebPcKey(press);
  if (key != PcKey::None) return DosKeyFor(key, held);
  const char32_t ch = WebCharacter(press.key);
  // Ctrl and Alt with a character are the browser's shortcuts (copy, paste, reload, menus).
  if (ch == 0 || held.ctrl || held.alt) return kNoKey;
  return DosKeyForCharacter(ch);
}

bool WebKeyActsAnywhere(const WebKeyPress& press) {
  if (DosKeyForWebKey(press).count == 0) return false;
  const PcKey key = WebPcKey(press);
  return IsFunctionKey(key) || (IsCursorKey(key) && press.held.alt && !press.altGraph);
}

}  // namespace kviro
