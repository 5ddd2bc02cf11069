/*
 * Translates what a terminal sends for a key into DOS key bytes. Constant tables pair terminfo
 * capability names and escape sequences with keys and held modifiers, and a small parser covers
 * xterm's forms with modifiers. The curses backend walks the tables and the generated sequences to
 * fill a KeyCodeMap, then looks up each key code it reads there. Sequences that reach it as single
 * characters are gathered after an ESC by TakeAfterEsc, which gets its input through a callback
 * and so makes no curses calls itself. No state is kept between calls: the map belongs to the
 * caller.
 */
#include "terminal/key_map.h"

#include <curses.h>

#include "platform/keys.h"

namespace kviro {
namespace {

// The initialisers are positional, in the order Shift, Ctrl, Alt; ModifiersOf builds its value in
// the same order.
constexpr KeyModifiers kPlain{};
constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kCtrl{false, true, false};
constexpr size_t kLongestSequence = 32;  // bytes after ESC: a longer one is no key's

// The terminfo key capabilities and the keys they stand for.
constexpr CapabilityKey kCapabilities[] = {
    {"kcuu1", PcKey::Up, kPlain},      {"kcud1", PcKey::Down, kPlain},
    {"kcub1", PcKey::Left, kPlain},    {"kcuf1", PcKey::Right, kPlain},
    {"kppage", PcKey::PageUp, kPlain}, {"knp", PcKey::PageDown, kPlain},
    {"kPRV5", PcKey::PageUp, kCtrl},   {"kNXT5", PcKey::PageDown, kCtrl},
    {"khome", PcKey::Home, kPlain},    {"kend", PcKey::End, kPlain},
    {"kich1", PcKey::Insert, kPlain},  {"kdch1", PcKey::Delete, kPlain},
    {"kf1", PcKey::F1, kPlain},        {"kf2", PcKey::F2, kPlain},
    {"kf3", PcKey::F3, kPlain},        {"kf4", PcKey::F4, kPlain},
    {"kf5", PcKey::F5, kPlain},        {"kf6", PcKey::F6, kPlain},
    {"kf7", PcKey::F7, kPlain},        {"kf8", PcKey::F8, kPlain},
    {"kf9", PcKey::F9, kPlain},        {"kf10", PcKey::F10, kPlain},
    {"kf11", PcKey::F11, kPlain},      {"kf12", PcKey::F12, kPlain},
    {"kbs", PcKey::Backspace, kPlain}, {"kent", PcKey::Enter, kPlain},
    {"kcbt", PcKey::Tab, kShift},
};

// xterm's and the Linux console's sequences, with the variants of rxvt and PuTTY.
constexpr SequenceKey kFallbacks[] = {
    {"\x1b[5;5~", PcKey::PageUp, kCtrl}, {"\x1b[6;5~", PcKey::PageDown, kCtrl},
    {"\x1b[5^", PcKey::PageUp, kCtrl},   {"\x1b[6^", PcKey::PageDown, kCtrl},
    {"\x1b[1~", PcKey::Home, kPlain},    {"\x1b[4~", PcKey::End, kPlain},
    {"\x1b[7~", PcKey::Home, kPlain},    {"\x1b[8~", PcKey::End, kPlain},
    {"\x1bOH", PcKey::Home, kPlain},     {"\x1bOF", PcKey::End, kPlain},
    {"\x1b[H", PcKey::Home, kPlain},     {"\x1b[F", PcKey::End, kPlain},
    {"\x1b[2~", PcKey::Insert, kPlain},  {"\x1b[3~", PcKey::Delete, kPlain},
    {"\x1b[5~", PcKey::PageUp, kPlain},  {"\x1b[6~", PcKey::PageDown, kPlain},
    {"\x1b[A", PcKey::Up, kPlain},       {"\x1b[B", PcKey::Down, kPlain},
    {"\x1b[C", PcKey::Right, kPlain},    {"\x1b[D", PcKey::Left, kPlain},
    {"\x1bOA", PcKey::Up, kPlain},       {"\x1bOB", PcKey::Down, kPlain},
    {"\x1bOC", PcKey::Right, kPlain},    {"\x1bOD", PcKey::Left, kPlain},
    {"\x1bOP", PcKey::F1, kPlain},       {"\x1bOQ", PcKey::F2, kPlain},
    {"\x1bOR", PcKey::F3, kPlain},       {"\x1bOS", PcKey::F4, kPlain},
    {"\x1b[11~", PcKey::F1, kPlain},     {"\x1b[12~", PcKey::F2, kPlain},
    {"\x1b[13~", PcKey::F3, kPlain},     {"\x1b[14~", PcKey::F4, kPlain},
    {"\x1b[[A", PcKey::F1, kPlain},      {"\x1b[[B", PcKey::F2, kPlain},
    {"\x1b[[C", PcKey::F3, kPlain},      {"\x1b[[D", PcKey::F4, kPlain},
    {"\x1b[[E", PcKey::F5, kPlain},      {"\x1b[15~", PcKey::F5, kPlain},
    {"\x1b[17~", PcKey::F6, kPlain},     {"\x1b[18~", PcKey::F7, kPlain},
    {"\x1b[19~", PcKey::F8, kPlain},     {"\x1b[20~", PcKey::F9, kPlain},
    {"\x1b[21~", PcKey::F10, kPlain},    {"\x1b[23~", PcKey::F11, kPlain},
    {"\x1b[24~", PcKey::F12, kPlain},    {"\x1b[Z", PcKey::Tab, kShift},
};

// The numeric keypad in application mode, which keypad() switches on: the keys' own characters.
constexpr SequenceKey kKeypad[] = {
    {"\x1bOM", PcKey::Enter, kPlain},     {"\x1bOp", PcKey::None, kPlain, '0'},
    {"\x1bOq", PcKey::None, kPlain, '1'}, {"\x1bOr", PcKey::None, kPlain, '2'},
    {"\x1bOs", PcKey::None, kPlain, '3'}, {"\x1bOt", PcKey::None, kPlain, '4'},
    {"\x1bOu", PcKey::None, kPlain, '5'}, {"\x1bOv", PcKey::None, kPlain, '6'},
    {"\x1bOw", PcKey::None, kPlain, '7'}, {"\x1bOx", PcKey::None, kPlain, '8'},
    {"\x1bOy", PcKey::None, kPlain, '9'}, {"\x1bOj", PcKey::None, kPlain, '*'},
    {"\x1bOk", PcKey::None, kPlain, '+'}, {"\x1bOl", PcKey::None, kPlain, ','},
    {"\x1bOm", PcKey::None, kPlain, '-'}, {"\x1bOn", PcKey::None, kPlain, '.'},
    {"\x1bOo", PcKey::None, kPlain, '/'}, {"\x1bOX", PcKey::None, kPlain, '='},
};

// The keys of xterm's CSI 1 ; m X form by their final letter X.
constexpr struct {
  // ModifiedKeySequences puts this letter at the end of the sequences it generates and ModifiedKey
  // looks it up, so one new row serves both.
  char final;
  PcKey key;
} kLetterKeys[] = {
    {'A', PcKey::Up},   {'B', PcKey::Down}, {'C', PcKey::Right}, {'D', PcKey::Left},
    {'H', PcKey::Home}, {'F', PcKey::End},  {'P', PcKey::F1},    {'Q', PcKey::F2},
    {'R', PcKey::F3},   {'S', PcKey::F4},
};

// The keys of xterm's CSI n ; m ~ form by their number n.
constexpr struct {
  int number;
  PcKey key;
} kNumberKeys[] = {
    {2, PcKey::Insert}, {3, PcKey::Delete}, {5, PcKey::PageUp}, {6, PcKey::PageDown},
    {15, PcKey::F5},    {17, PcKey::F6},    {18, PcKey::F7},    {19, PcKey::F8},
    {20, PcKey::F9},    {21, PcKey::F10},   {23, PcKey::F11},   {24, PcKey::F12},
};

// Reads a decimal number of one or two digits at the front of a text, moving past it; -1 if
// there is none.
int TakeNumber(std::string_view& text) {
  // Starting at -1 tells a missing number from a real 0: "15;" goes from -1 to 1 to 15 and leaves
  // ";", while ";5" gives -1 and is left untouched. A third digit stays in the text, where the
  // caller's check of the next character rejects it.
  int value = -1;
  size_t used = 0;
  while (used < text.size() && used < 2 && text[used] >= '0' && text[used] <= '9') {
    value = (value < 0 ? 0 : value * 10) + (text[used] - '0');
    ++used;
  }
  text.remove_prefix(used);
  return value;
}

// The modifiers of xterm's parameter m (1 + Shift 1, Alt 2, Ctrl 4); false for any other value.
bool ModifiersOf(int m, KeyModifiers& held) {
  // This also turns away the -1 that TakeNumber gives for a missing number, and 1, which would
  // mean no modifier at all.
  if (m < 2 || m > 8) return false;
  // The bits of m - 1 are the modifiers: m = 6 gives 5, binary 101, which is Shift and Ctrl. Ctrl
  // (4) is tested before Alt (2) to suit the field order.
  held = KeyModifiers{((m - 1) & 1) != 0, ((m - 1) & 4) != 0, ((m - 1) & 2) != 0};
  return true;
}

// The DOS key of xterm's sequence for a key with modifiers held; the unknown key for another.
KeyBytes ModifiedKey(std::string_view sequence) {
  // Peels the sequence from the front: "\x1b[1;2A" gives number 1, then m = 2 for Shift, then the
  // final A, hence Up with Shift.
  if (!sequence.starts_with("\x1b[")) return kUnknownKey;
  std::string_view rest = sequence.substr(2);
  const int number = TakeNumber(rest);
  if (number < 0 || !rest.starts_with(';')) return kUnknownKey;
  rest.remove_prefix(1);
  KeyModifiers held;
  // The order matters: TakeNumber must shorten rest before its size is tested, and then exactly
  // the final byte may remain. Trailing bytes make the sequence unknown.
  if (!ModifiersOf(TakeNumber(rest), held) || rest.size() != 1) return kUnknownKey;
  if (rest[0] == '~') {
    for (const auto& entry : kNumberKeys) {
      if (entry.number == number) return DosKeyFor(entry.key, held);
    }
  } else if (number == 1) {
    // Letter forms count only with the number 1, so "\x1b[2;5A" ends as the unknown key.
    for (const auto& entry : kLetterKeys) {
      if (entry.final == rest[0]) return DosKeyFor(entry.key, held);
    }
  }
  return kUnknownKey;
}

}  // namespace

KeyBytes DosKeyOf(const CapabilityKey& entry) {
  return DosKeyFor(entry.key, entry.held);
}

KeyBytes DosKeyOf(const SequenceKey& entry) {
  // Entries without a key, as in the keypad table, carry the character they type instead, and
  // their modifiers are not looked at.
  if (entry.key == PcKey::None) return DosKeyForCharacter(entry.character);
  return DosKeyFor(entry.key, entry.held);
}

// This span and the two below view constant arrays that last as long as the program, so callers
// may keep them.
std::span<const CapabilityKey> KeyCapabilities() {
  return kCapabilities;
}

std::span<const SequenceKey> FallbackSequences() {
  return kFallbacks;
}

std::span<const SequenceKey> KeypadSequences() {
  return kKeypad;
}

// Seven modifier values times 22 keys (10 by letter, 12 by number) make 154 sequences. Each has to
// be in a form ModifiedKey can parse, since the backend asks DosKeyForSequence for its key.
std::vector<std::string> ModifiedKeySequences() {
  std::vector<std::string> sequences;
  for (int modifier = 2; modifier <= 8; ++modifier) {
    const std::string m = std::to_string(modifier);
    for (const auto& entry : kLetterKeys) sequences.push_back("\x1b[1;" + m + entry.final);
    for (const auto& entry : kNumberKeys) {
      sequences.push_back("\x1b[" + std::to_string(entry.number) + ";" + m + "~");
    }
  }
  return sequences;
}

KeyBytes DosKeyForCapability(std::string_view capability) {
  for (const CapabilityKey& entry : kCapabilities) {
    if (capability == entry.capability) return DosKeyOf(entry);
  }
  return kUnknownKey;
}

// Exact table entries come first, and only what neither table holds is parsed for modifiers.
KeyBytes DosKeyForSequence(std::string_view sequence) {
  for (const SequenceKey& entry : kFallbacks) {
    if (sequence == entry.sequence) return DosKeyOf(entry);
  }
  for (const SequenceKey& entry : kKeypad) {
    if (sequence == entry.sequence) return DosKeyOf(entry);
  }
  return ModifiedKey(sequence);
}

bool StartsEscapeSequence(std::string_view afterEsc) {
  return !afterEsc.empty() && (afterEsc[0] == '[' || afterEsc[0] == 'O');
}

bool EndsEscapeSequence(std::string_view afterEsc) {
  // The size test keeps a lone "[" from ending the sequence it opens, as "[" itself lies in the
  // range of final bytes.
  if (!StartsEscapeSequence(afterEsc) || afterEsc.size() < 2) return false;
  // Stops the reading of an endless sequence. No table entry or modifier form is this long, so it
  // becomes one unknown key instead of a burst of typed characters.
  if (afterEsc.size() >= kLongestSequence) return true;
  if (afterEsc[0] == 'O') return true;  // SS3 and one character
  const unsigned char last = static_cast<unsigned char>(afterEsc.back());
  // In "[5~" the digit 5 (0x35) is below the range, so reading goes on until "~" (0x7E).
  return last >= 0x40 && last <= 0x7E;  // CSI's final byte
}

// The caller must go on with after.next, which holds the read that belongs to no key returned
// here, or ERR. The flag given to read is false for the first look and true once a sequence has
// begun, when waiting briefly for the rest is worthwhile.
AfterEsc TakeAfterEsc(const std::function<TerminalRead(bool rest)>& read) {
  AfterEsc after;
  TerminalRead next = read(false);
  const auto character = [](const TerminalRead& r) {
    // Key codes, errors, control characters and a second ESC all fail this test, so they break off
    // a sequence and go back to the caller.
    return r.result == OK && r.ch >= 0x20 && r.ch <= 0x7E;
  };
  // The character test comes first so that the cast sees only printable ASCII. For ESC followed by
  // x, the x goes back unread in after.next and becomes a key of its own.
  if (!character(next) || !StartsEscapeSequence(std::string(1, static_cast<char>(next.ch)))) {
    after.keys.push_back(PlainKey(kKeyEsc));
    after.next = next;
    return after;
  }
  std::string rest(1, static_cast<char>(next.ch));
  // The first character now lives in rest; leaving it in next would deliver it twice.
  next = TerminalRead{ERR, 0};
  while (!EndsEscapeSequence(rest)) {
    const TerminalRead more = read(true);
    if (!character(more)) {
      next = more;
      break;
    }
    rest += static_cast<char>(more.ch);
  }
  // "[5~" arrives here complete and gives PageUp, while "[" followed by a timeout gives ESC and
  // then "[".
  if (EndsEscapeSequence(rest)) {
    after.keys.push_back(DosKeyForSequence("\x1b" + rest));
  } else {
    // Not a sequence after all: ESC and the characters typed after it.
    after.keys.push_back(PlainKey(kKeyEsc));
    for (char c : rest) after.keys.push_back(DosKeyForCharacter(static_cast<unsigned char>(c)));
  }
  after.next = next;
  return after;
}

// The LF is swallowed by reporting ERR, which ends the caller's loop. Anything else, a second CR
// included, is handed back to be taken as input of its own.
TerminalRead TakeAfterCr(const std::function<TerminalRead(bool rest)>& read) {
  const TerminalRead next = read(false);
  if (next.result == OK && next.ch == '\n') return TerminalRead{ERR, 0};
  return next;
}

void AddKeyCode(KeyCodeMap& map, int code, KeyBytes key) {
  // emplace leaves an existing entry alone, so the first key recorded for a code wins. The order
  // in which the backend adds its sources is therefore their precedence, with the standard codes
  // ahead of the terminal's own strings.
  map.keys.emplace(code, key);
}

void AddStandardKeyCodes(KeyCodeMap& map) {
  static const struct {
    int code;
    PcKey key;
    KeyModifiers held;
  } kStandard[] = {
      {KEY_UP, PcKey::Up, kPlain},
      {KEY_DOWN, PcKey::Down, kPlain},
      {KEY_LEFT, PcKey::Left, kPlain},
      {KEY_RIGHT, PcKey::Right, kPlain},
      {KEY_PPAGE, PcKey::PageUp, kPlain},
      {KEY_NPAGE, PcKey::PageDown, kPlain},
      {KEY_HOME, PcKey::Home, kPlain},
      {KEY_END, PcKey::End, kPlain},
      {KEY_IC, PcKey::Insert, kPlain},
      {KEY_DC, PcKey::Delete, kPlain},
      {KEY_BACKSPACE, PcKey::Backspace, kPlain},
      {KEY_ENTER, PcKey::Enter, kPlain},
      {KEY_BTAB, PcKey::Tab, kShift},
      {KEY_SLEFT, PcKey::Left, kShift},
      {KEY_SRIGHT, PcKey::Right, kShift},
      {KEY_SHOME, PcKey::Home, kShift},
      {KEY_SEND, PcKey::End, kShift},
      {KEY_SIC, PcKey::Insert, kShift},
      {KEY_SDC, PcKey::Delete, kShift},
      {KEY_SPREVIOUS, PcKey::PageUp, kShift},
      {KEY_SNEXT, PcKey::PageDown, kShift},
  };
  for (const auto& entry : kStandard) AddKeyCode(map, entry.code, DosKeyFor(entry.key, entry.held));
  constexpr PcKey kFunctionKeys[] = {PcKey::F1, PcKey::F2,  PcKey::F3,  PcKey::F4,
                                     PcKey::F5, PcKey::F6,  PcKey::F7,  PcKey::F8,
                                     PcKey::F9, PcKey::F10, PcKey::F11, PcKey::F12};
  // KEY_F counts from 1 and the array from 0, so n = 12 reads element 11; the bound and the array
  // must grow together.
  for (int n = 1; n <= 12; ++n) AddKeyCode(map, KEY_F(n), DosKeyFor(kFunctionKeys[n - 1], kPlain));
}

KeyBytes DosKeyForCode(const KeyCodeMap& map, int code) {
  auto found = map.keys.find(code);
  // A code nobody recorded yields the unknown key, so callers need no check of their own.
  return found == map.keys.end() ? kUnknownKey : found->second;
}

}  // namespace kviro
