/*
 * Turns what a terminal reports for a key press, be it a character, a capability name, an escape
 * sequence or a curses key code, into the bytes of a DOS key. The first three are answered from
 * fixed rules and tables, while curses codes go through a KeyCodeMap that the caller owns and
 * fills before looking codes up. The first key recorded for a code stays, so the order of the Add
 * calls settles conflicts. A lookup that finds nothing gives one shared unknown key, not an empty
 * KeyBytes.
 */
#include "terminal/key_map.h"

#include <curses.h>

#include "platform/cp865.h"
#include "platform/keys.h"

namespace kviro {
namespace {

// Two bytes like other extended keys, so a reader that takes the zero byte as a prefix still finds
// a scan code after it.
constexpr KeyBytes kUnknownKey = ExtendedKey(kScanUnknown);

// The terminfo key capabilities and the DOS keys they stand for.
constexpr CapabilityKey kCapabilities[] = {
    {"kcuu1", ExtendedKey(kScanUp)},       {"kcud1", ExtendedKey(kScanDown)},
    {"kcub1", ExtendedKey(kScanLeft)},     {"kcuf1", ExtendedKey(kScanRight)},
    {"kppage", ExtendedKey(kScanPgUp)},    {"knp", ExtendedKey(kScanPgDn)},
    {"kPRV5", ExtendedKey(kScanCtrlPgUp)}, {"kNXT5", ExtendedKey(kScanCtrlPgDn)},
    {"khome", ExtendedKey(kScanHome)},     {"kend", ExtendedKey(kScanEnd)},
    {"kich1", ExtendedKey(kScanInsert)},   {"kdch1", ExtendedKey(kScanDelete)},
    {"kf1", ExtendedKey(kScanF1)},         {"kf2", ExtendedKey(kScanF1 + 1)},
    {"kf3", ExtendedKey(kScanF1 + 2)},     {"kf4", ExtendedKey(kScanF1 + 3)},
    {"kf5", ExtendedKey(kScanF1 + 4)},     {"kf6", ExtendedKey(kScanF1 + 5)},
    {"kf7", ExtendedKey(kScanF1 + 6)},     {"kf8", ExtendedKey(kScanF1 + 7)},
    {"kf9", ExtendedKey(kScanF1 + 8)},     {"kf10", ExtendedKey(kScanF10)},
    {"kf11", ExtendedKey(kScanF11)},       {"kf12", ExtendedKey(kScanF12)},
    {"kbs", PlainKey(kKeyBackspace)},      {"kent", PlainKey(kKeyEnter)},
};

// xterm's and the Linux console's sequences, with the variants of rxvt and PuTTY.
constexpr SequenceKey kFallbacks[] = {
    {"\x1b[5;5~", ExtendedKey(kScanCtrlPgUp)}, {"\x1b[6;5~", ExtendedKey(kScanCtrlPgDn)},
    {"\x1b[5^", ExtendedKey(kScanCtrlPgUp)},   {"\x1b[6^", ExtendedKey(kScanCtrlPgDn)},
    {"\x1b[1~", ExtendedKey(kScanHome)},       {"\x1b[4~", ExtendedKey(kScanEnd)},
    {"\x1b[7~", ExtendedKey(kScanHome)},       {"\x1b[8~", ExtendedKey(kScanEnd)},
    {"\x1bOH", ExtendedKey(kScanHome)},        {"\x1bOF", ExtendedKey(kScanEnd)},
    {"\x1b[H", ExtendedKey(kScanHome)},        {"\x1b[F", ExtendedKey(kScanEnd)},
    {"\x1b[2~", ExtendedKey(kScanInsert)},     {"\x1b[3~", ExtendedKey(kScanDelete)},
    {"\x1b[5~", ExtendedKey(kScanPgUp)},       {"\x1b[6~", ExtendedKey(kScanPgDn)},
    {"\x1b[A", ExtendedKey(kScanUp)},          {"\x1b[B", ExtendedKey(kScanDown)},
    {"\x1b[C", ExtendedKey(kScanRight)},       {"\x1b[D", ExtendedKey(kScanLeft)},
    {"\x1bOA", ExtendedKey(kScanUp)},          {"\x1bOB", ExtendedKey(kScanDown)},
    {"\x1bOC", ExtendedKey(kScanRight)},       {"\x1bOD", ExtendedKey(kScanLeft)},
    {"\x1bOP", ExtendedKey(kScanF1)},          {"\x1bOQ", ExtendedKey(kScanF1 + 1)},
    {"\x1bOR", ExtendedKey(kScanF1 + 2)},      {"\x1bOS", ExtendedKey(kScanF1 + 3)},
    {"\x1b[11~", ExtendedKey(kScanF1)},        {"\x1b[12~", ExtendedKey(kScanF1 + 1)},
    {"\x1b[13~", ExtendedKey(kScanF1 + 2)},    {"\x1b[14~", ExtendedKey(kScanF1 + 3)},
    {"\x1b[[A", ExtendedKey(kScanF1)},         {"\x1b[[B", ExtendedKey(kScanF1 + 1)},
    {"\x1b[[C", ExtendedKey(kScanF1 + 2)},     {"\x1b[[D", ExtendedKey(kScanF1 + 3)},
    {"\x1b[[E", ExtendedKey(kScanF5)},         {"\x1b[15~", ExtendedKey(kScanF5)},
    {"\x1b[17~", ExtendedKey(kScanF1 + 5)},    {"\x1b[18~", ExtendedKey(kScanF1 + 6)},
    {"\x1b[19~", ExtendedKey(kScanF1 + 7)},    {"\x1b[20~", ExtendedKey(kScanF1 + 8)},
    {"\x1b[21~", ExtendedKey(kScanF10)},       {"\x1b[23~", ExtendedKey(kScanF11)},
    {"\x1b[24~", ExtendedKey(kScanF12)},
};

// The numeric keypad in application mode, which keypad() switches on: the keys' own characters.
constexpr SequenceKey kKeypad[] = {
    {"\x1bOM", PlainKey(kKeyEnter)}, {"\x1bOp", PlainKey('0')}, {"\x1bOq", PlainKey('1')},
    {"\x1bOr", PlainKey('2')},       {"\x1bOs", PlainKey('3')}, {"\x1bOt", PlainKey('4')},
    {"\x1bOu", PlainKey('5')},       {"\x1bOv", PlainKey('6')}, {"\x1bOw", PlainKey('7')},
    {"\x1bOx", PlainKey('8')},       {"\x1bOy", PlainKey('9')}, {"\x1bOj", PlainKey('*')},
    {"\x1bOk", PlainKey('+')},       {"\x1bOl", PlainKey(',')}, {"\x1bOm", PlainKey('-')},
    {"\x1bOn", PlainKey('.')},       {"\x1bOo", PlainKey('/')}, {"\x1bOX", PlainKey('=')},
};

}  // namespace

std::span<const CapabilityKey> KeyCapabilities() {
  return kCapabilities;
}

std::span<const SequenceKey> FallbackSequences() {
  return kFallbacks;
}

std::span<const SequenceKey> KeypadSequences() {
  return kKeypad;
}

// Builds 22 sequences for each of the modifiers 2 to 8, 154 in all. Of these, ESC [5;5~ and ESC
// [6;5~ also stand in kFallbacks, so DosKeyForSequence gives Ctrl+PgUp and Ctrl+PgDn for them and
// the unknown key for the rest.
std::vector<std::string> ModifiedKeySequences() {
  std::vector<std::string> sequences;
  // xterm sends one plus a sum of 1 for Shift, 2 for Alt and 4 for Ctrl: 2 is Shift alone, 5 is
  // Ctrl alone and 8 is all three.
  for (int modifier = 2; modifier <= 8; ++modifier) {
    std::string m = std::to_string(modifier);
    // A string_view leaves out the literal's terminating zero, which a loop over the literal
    // itself would take as an eleventh final character. With modifier 5, 'A' gives ESC [1;5A.
    for (char final : std::string_view("ABCDHFPQRS")) {
      sequences.push_back("\x1b[1;" + m + final);
    }
    for (int number : {2, 3, 5, 6, 15, 17, 18, 19, 20, 21, 23, 24}) {
      sequences.push_back("\x1b[" + std::to_string(number) + ";" + m + "~");
    }
  }
  return sequences;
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
  // Control characters not handled above pass unchanged, so ESC stays the single byte 27. The
  // switch took 127, so what goes on from here is 128 or more.
  if (ch < 127) return PlainKey(static_cast<uint8_t>(ch));
  // For example, å (U+00E5) is 134 in code page 865 and becomes that one byte.
  int code = UnicodeToCp865(ch);
  if (code < 128) return kUnknownKey;  // not in the code page, or one of its picture glyphs
  return PlainKey(static_cast<uint8_t>(code));
}

KeyBytes DosKeyForCapability(std::string_view capability) {
  for (const CapabilityKey& entry : kCapabilities) {
    if (capability == entry.capability) return entry.key;
  }
  return kUnknownKey;
}

// The whole sequence must match, case included: ESC OP is F1 while ESC Op is the keypad's 0. No
// sequence stands in both tables, so the order of the two loops does not affect the result.
KeyBytes DosKeyForSequence(std::string_view sequence) {
  for (const SequenceKey& entry : kFallbacks) {
    if (sequence == entry.sequence) return entry.key;
  }
  for (const SequenceKey& entry : kKeypad) {
    if (sequence == entry.sequence) return entry.key;
  }
  return kUnknownKey;
}

void AddKeyCode(KeyCodeMap& map, int code, KeyBytes key) {
  // emplace leaves an existing entry alone, where assigning through the brackets would replace it;
  // a key that should win must be added first.
  map.keys.emplace(code, key);
}

void AddStandardKeyCodes(KeyCodeMap& map) {
  static const struct {
    int code;
    KeyBytes key;
  } kStandard[] = {
      {KEY_UP, ExtendedKey(kScanUp)},           {KEY_DOWN, ExtendedKey(kScanDown)},
      {KEY_LEFT, ExtendedKey(kScanLeft)},       {KEY_RIGHT, ExtendedKey(kScanRight)},
      {KEY_PPAGE, ExtendedKey(kScanPgUp)},      {KEY_NPAGE, ExtendedKey(kScanPgDn)},
      {KEY_HOME, ExtendedKey(kScanHome)},       {KEY_END, ExtendedKey(kScanEnd)},
      {KEY_IC, ExtendedKey(kScanInsert)},       {KEY_DC, ExtendedKey(kScanDelete)},
      {KEY_BACKSPACE, PlainKey(kKeyBackspace)}, {KEY_ENTER, PlainKey(kKeyEnter)},
      {KEY_F(11), ExtendedKey(kScanF11)},       {KEY_F(12), ExtendedKey(kScanF12)},
  };
  for (const auto& entry : kStandard) AddKeyCode(map, entry.code, entry.key);
  // F1 to F10 have consecutive scan codes, so n = 3 gives kScanF1 + 2, as kf3 does in
  // kCapabilities. F11 and F12 lie outside that run and have their own rows above.
  for (int n = 1; n <= 10; ++n) {
    AddKeyCode(map, KEY_F(n), ExtendedKey(static_cast<uint8_t>(kScanF1 + n - 1)));
  }
}

KeyBytes DosKeyForCode(const KeyCodeMap& map, int code) {
  // find adds nothing to the map, so an unrecorded code stays unrecorded.
  auto found = map.keys.find(code);
  return found == map.keys.end() ? kUnknownKey : found->second;
}

}  // namespace kviro
