// The mapping from terminal keys to DOS key bytes, without a terminal.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "terminal/curses_terminal.h"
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
std::string Readable(const std::string& sequence) {
  std::string out;
  for (char c : sequence) out += c == '\x1b' ? std::string("\\E") : std::string(1, c);
  return out;
}

constexpr KeyBytes kUnknown = ExtendedKey(kScanUnknown);

struct CharacterCase {
  char32_t ch;
  KeyBytes key;
};

TEST(KeyMap, CharactersBecomeTheirCodePageBytes) {
  const std::vector<CharacterCase> cases = {
      {U'a', PlainKey('a')},
      {U'Z', PlainKey('Z')},
      {U'~', PlainKey('~')},
      {U' ', PlainKey(kKeySpace)},
      {10, PlainKey(kKeyEnter)},  // Enter without nonl()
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
      {U'\u00A0', PlainKey(255)},
      {U'€', kUnknown},       // not in code page 865
      {U'\u2191', kUnknown},  // the picture glyph of code 24 is no key
      {0, kUnknown},          // a zero byte would start an extended key
  };
  for (const CharacterCase& c : cases) {
    EXPECT_EQ(DosKeyForCharacter(c.ch), c.key)
        << "U+" << std::hex << static_cast<unsigned>(c.ch) << " gives "
        << Describe(DosKeyForCharacter(c.ch)) << ", expected " << Describe(c.key);
  }
}

struct NamedCase {
  std::string name;
  KeyBytes key;
};

TEST(KeyMap, TerminfoCapabilitiesBecomeDosKeys) {
  const std::vector<NamedCase> cases = {
      {"kcuu1", ExtendedKey(kScanUp)},
      {"kcud1", ExtendedKey(kScanDown)},
      {"kcub1", ExtendedKey(kScanLeft)},
      {"kcuf1", ExtendedKey(kScanRight)},
      {"kppage", ExtendedKey(kScanPgUp)},
      {"knp", ExtendedKey(kScanPgDn)},
      {"kPRV5", ExtendedKey(kScanCtrlPgUp)},
      {"kNXT5", ExtendedKey(kScanCtrlPgDn)},
      {"khome", ExtendedKey(kScanHome)},
      {"kend", ExtendedKey(kScanEnd)},
      {"kich1", ExtendedKey(kScanInsert)},
      {"kdch1", ExtendedKey(kScanDelete)},
      {"kf1", ExtendedKey(59)},
      {"kf5", ExtendedKey(63)},
      {"kf10", ExtendedKey(68)},
      {"kf11", ExtendedKey(kScanF11)},
      {"kf12", ExtendedKey(kScanF12)},
      {"kbs", PlainKey(kKeyBackspace)},
      {"kent", PlainKey(kKeyEnter)},
      {"kHOM5", kUnknown},
      {"kf13", kUnknown},
      {"kf", kUnknown},
  };
  for (const NamedCase& c : cases) {
    EXPECT_EQ(DosKeyForCapability(c.name), c.key)
        << c.name << " gives " << Describe(DosKeyForCapability(c.name)) << ", expected "
        << Describe(c.key);
  }
}

TEST(KeyMap, EscapeSequencesOfCommonTerminalsBecomeDosKeys) {
  const std::vector<NamedCase> cases = {
      {"\x1b[5;5~", ExtendedKey(kScanCtrlPgUp)},
      {"\x1b[6;5~", ExtendedKey(kScanCtrlPgDn)},
      {"\x1b[1~", ExtendedKey(kScanHome)},
      {"\x1b[4~", ExtendedKey(kScanEnd)},
      {"\x1bOH", ExtendedKey(kScanHome)},
      {"\x1bOF", ExtendedKey(kScanEnd)},
      {"\x1b[H", ExtendedKey(kScanHome)},
      {"\x1b[F", ExtendedKey(kScanEnd)},
      {"\x1bOP", ExtendedKey(kScanF1)},
      {"\x1bOQ", ExtendedKey(kScanF2)},
      {"\x1b[[A", ExtendedKey(kScanF1)},
      {"\x1b[15~", ExtendedKey(kScanF5)},
      {"\x1b[21~", ExtendedKey(kScanF10)},
      {"\x1b[23~", ExtendedKey(kScanF11)},
      {"\x1b[24~", ExtendedKey(kScanF12)},
      {"\x1b[3~", ExtendedKey(kScanDelete)},
      {"\x1b[2~", ExtendedKey(kScanInsert)},
      {"\x1bOM", PlainKey(kKeyEnter)},  // the keypad's Enter in application mode
      {"\x1bOp", PlainKey('0')},
      {"\x1bOu", PlainKey('5')},
      {"\x1bOy", PlainKey('9')},
      {"\x1bOm", PlainKey('-')},
      {"\x1bOn", PlainKey('.')},
      {"\x1b[1;5H", kUnknown},  // Ctrl+Home has no DOS counterpart here
      {"\x1b[5;2~", kUnknown},
  };
  for (const NamedCase& c : cases) {
    EXPECT_EQ(DosKeyForSequence(c.name), c.key)
        << Readable(c.name) << " gives " << Describe(DosKeyForSequence(c.name)) << ", expected "
        << Describe(c.key);
  }
}

// Every sequence learned from the tables must be recognisable on its own: no duplicates with
// different keys, and none a prefix of another (curses refuses such a key).
TEST(KeyMap, LearnedSequencesAreDistinctAndPrefixFree) {
  std::vector<std::string> all;
  for (const SequenceKey& entry : FallbackSequences()) all.push_back(entry.sequence);
  for (const SequenceKey& entry : KeypadSequences()) all.push_back(entry.sequence);
  for (const std::string& sequence : ModifiedKeySequences()) all.push_back(sequence);
  std::set<std::string> seen(all.begin(), all.end());
  for (const std::string& a : seen) {
    for (const std::string& b : seen) {
      if (a != b) {
        EXPECT_FALSE(b.starts_with(a)) << Readable(a) << " is a prefix of " << Readable(b);
      }
    }
  }
  for (std::span<const SequenceKey> table : {FallbackSequences(), KeypadSequences()}) {
    for (const SequenceKey& entry : table) {
      EXPECT_EQ(DosKeyForSequence(entry.sequence), entry.key)
          << Readable(entry.sequence) << " is listed with two different keys";
    }
  }
}

TEST(KeyMap, KeyCodesKeepTheirFirstMeaningAndUnknownCodesAreUnknown) {
  KeyCodeMap map;
  AddKeyCode(map, 600, ExtendedKey(kScanCtrlPgUp));
  AddKeyCode(map, 600, ExtendedKey(kScanHome));  // a fallback for a code terminfo gave already
  EXPECT_EQ(DosKeyForCode(map, 600), ExtendedKey(kScanCtrlPgUp));
  EXPECT_EQ(DosKeyForCode(map, 601), kUnknown);
  AddStandardKeyCodes(map);
  EXPECT_EQ(DosKeyForCode(map, 600), ExtendedKey(kScanCtrlPgUp));
}

}  // namespace
}  // namespace kviro

namespace kviro {
namespace {

// The terminal shows each console colour as the xterm-256 entry nearest to its VGA value, and
// never as one of the 16 entries a terminal theme may change.
TEST(TerminalColours, NearestXtermEntriesOfTheConsoleColours) {
  constexpr short kExpected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                   240, 63, 83, 87, 203, 207, 227, 231};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(XtermColourNearest(kConsoleColourValues[colour]), kExpected[colour])
        << "console colour " << colour;
  }
}

}  // namespace
}  // namespace kviro
