// The mapping from terminal keys to DOS key bytes, without a terminal.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "terminal/curses_terminal.h"
#include "terminal/key_map.h"

// Last: the curses key codes; its macros would clash with the headers above.
#include <curses.h>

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

constexpr KeyBytes kUnknown = kUnknownKey;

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
      {"kcbt", ExtendedKey(15)},  // Shift+Tab
      {"kHOM5", kUnknown},        // learned by its sequence instead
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
      {"\x1b[Z", ExtendedKey(15)},  // Shift+Tab
      // xterm's keys with modifiers: m is 1 + Shift 1, Alt 2, Ctrl 4.
      {"\x1b[1;5H", ExtendedKey(119)},        // Ctrl+Home
      {"\x1b[1;5F", ExtendedKey(117)},        // Ctrl+End
      {"\x1b[1;5A", ExtendedKey(141)},        // Ctrl+Up
      {"\x1b[1;5B", ExtendedKey(145)},        // Ctrl+Down
      {"\x1b[1;5D", ExtendedKey(115)},        // Ctrl+Left
      {"\x1b[1;5C", ExtendedKey(116)},        // Ctrl+Right
      {"\x1b[1;6C", ExtendedKey(116)},        // Ctrl+Shift+Right as Ctrl+Right
      {"\x1b[1;2D", ExtendedKey(kScanLeft)},  // Shift+Left: DOS has no code of its own
      {"\x1b[1;3D", ExtendedKey(155)},        // Alt+Left
      {"\x1b[1;7D", ExtendedKey(155)},        // Ctrl+Alt+Left as Alt+Left
      {"\x1b[1;2P", ExtendedKey(84)},         // Shift+F1
      {"\x1b[1;5P", ExtendedKey(94)},         // Ctrl+F1
      {"\x1b[1;3P", ExtendedKey(104)},        // Alt+F1
      {"\x1b[1;2S", ExtendedKey(87)},         // Shift+F4
      {"\x1b[15;2~", ExtendedKey(88)},        // Shift+F5
      {"\x1b[21;5~", ExtendedKey(103)},       // Ctrl+F10
      {"\x1b[23;2~", ExtendedKey(135)},       // Shift+F11
      {"\x1b[24;5~", ExtendedKey(138)},       // Ctrl+F12
      {"\x1b[24;3~", ExtendedKey(140)},       // Alt+F12
      {"\x1b[5;2~", ExtendedKey(kScanPgUp)},  // Shift+PgUp
      {"\x1b[6;3~", ExtendedKey(161)},        // Alt+PgDn
      {"\x1b[3;5~", ExtendedKey(147)},        // Ctrl+Delete
      {"\x1b[2;5~", ExtendedKey(146)},        // Ctrl+Insert
      {"\x1b[1;9A", kUnknown},                // Meta is no PC modifier
      {"\x1b[1;1A", kUnknown},
      {"\x1b[4;5~", kUnknown},  // no key has the number 4 in this form
      {"\x1b[2;5H", kUnknown},  // the letter form has the number 1
      {"\x1b[1;5", kUnknown},
      {"\x1b[I", kUnknown},  // focus in
      {"\x1b", kUnknown},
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
      EXPECT_EQ(DosKeyForSequence(entry.sequence), DosKeyOf(entry))
          << Readable(entry.sequence) << " is listed with two different keys";
    }
  }
  for (const std::string& sequence : ModifiedKeySequences()) {
    EXPECT_NE(DosKeyForSequence(sequence), kUnknown)
        << Readable(sequence) << " is learned as no key";
  }
}

// What follows an ESC at once: the rest of an escape sequence, or keys typed after the ESC.
TEST(KeyMap, TheBytesAfterAnEscAreASequenceOnlyInItsOwnForm) {
  const struct {
    std::string afterEsc;
    bool starts, ends;
  } cases[] = {
      {"", false, false},     {"r", false, false},
      {"\x1b", false, false}, {"5", false, false},
      {"[", true, false},     {"O", true, false},
      {"[1;9", true, false},  {"[1;9A", true, true},
      {"[200~", true, true},  {"OP", true, true},
      {"Oz", true, true},     {"[I", true, true},
      {"[[", true, true},     {"[" + std::string(40, '1'), true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StartsEscapeSequence(c.afterEsc), c.starts) << Readable("\x1b" + c.afterEsc);
    EXPECT_EQ(EndsEscapeSequence(c.afterEsc), c.ends) << Readable("\x1b" + c.afterEsc);
  }
}

// The reads a terminal gives after an ESC, one per call; then nothing.
struct ScriptedReads {
  std::vector<TerminalRead> reads;
  size_t taken = 0;
  std::vector<bool> rests;  // what each read was asked for: the rest of a sequence or not
  TerminalRead operator()(bool rest) {
    rests.push_back(rest);
    return taken < reads.size() ? reads[taken++] : TerminalRead{ERR, 0};
  }
};

// Reads of the characters of a text.
std::vector<TerminalRead> Characters(const std::string& text) {
  std::vector<TerminalRead> reads;
  for (unsigned char c : text) reads.push_back({OK, c});
  return reads;
}

TEST(KeyMap, WhatFollowsAnEscIsEscAndTheKeyOrOneSequence) {
  const KeyBytes esc = PlainKey(kKeyEsc);
  const struct {
    std::string what;
    std::vector<TerminalRead> reads;
    std::vector<KeyBytes> keys;
    TerminalRead next;
    size_t taken;
  } cases[] = {
      {"a lone ESC", {}, {esc}, {ERR, 0}, 0},
      {"ESC r (typed fast, pasted, Alt+r)", Characters("r"), {esc}, {OK, 'r'}, 1},
      {"ESC ESC", Characters("\x1b"), {esc}, {OK, 27}, 1},
      {"ESC 5", Characters("5"), {esc}, {OK, '5'}, 1},
      {"ESC æ", {{OK, 0xE6}}, {esc}, {OK, 0xE6}, 1},
      {"ESC and a key code", {{KEY_CODE_YES, KEY_F(1)}}, {esc}, {KEY_CODE_YES, KEY_F(1)}, 1},
      {"Ctrl+Left unlearned", Characters("[1;5D"), {ExtendedKey(115)}, {ERR, 0}, 5},
      {"a sequence of no key", Characters("[1;9A"), {kUnknown}, {ERR, 0}, 5},
      {"focus in", Characters("[I"), {kUnknown}, {ERR, 0}, 2},
      {"SS3 F1", Characters("OP"), {ExtendedKey(kScanF1)}, {ERR, 0}, 2},
      {"a sequence, then a key", Characters("[1;5Dx"), {ExtendedKey(115)}, {ERR, 0}, 5},
      {"ESC [ alone", Characters("["), {esc, PlainKey('[')}, {ERR, 0}, 1},
      {"ESC [ 1 and æ",
       {{OK, '['}, {OK, '1'}, {OK, 0xE6}},
       {esc, PlainKey('['), PlainKey('1')},
       {OK, 0xE6},
       3},
      {"ESC O and a key code",
       {{OK, 'O'}, {KEY_CODE_YES, KEY_UP}},
       {esc, PlainKey('O')},
       {KEY_CODE_YES, KEY_UP},
       2},
  };
  for (const auto& c : cases) {
    ScriptedReads reads{c.reads, 0, {}};
    const AfterEsc after = TakeAfterEsc(std::ref(reads));
    ASSERT_EQ(after.keys.size(), c.keys.size()) << c.what;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      EXPECT_EQ(after.keys[i], c.keys[i])
          << c.what << ": key " << i << " is " << Describe(after.keys[i]);
    }
    EXPECT_EQ(after.next.result, c.next.result) << c.what;
    EXPECT_EQ(after.next.ch, c.next.ch) << c.what;
    EXPECT_EQ(reads.taken, c.taken) << c.what << ": reads taken";
    // Only the first read is of what came at once; the rest of a sequence may be waited for.
    ASSERT_FALSE(reads.rests.empty()) << c.what;
    EXPECT_FALSE(reads.rests[0]) << c.what;
    for (size_t i = 1; i < reads.rests.size(); ++i) EXPECT_TRUE(reads.rests[i]) << c.what;
  }
}

// What follows a CR at once: an LF of the same line end is taken with it (a pasted CR LF is one
// Enter, as on the page); anything else is the next key.
TEST(KeyMap, AnLfRightBehindACrEndsTheSameLine) {
  const struct {
    const char* what;
    std::vector<TerminalRead> reads;
    TerminalRead next;
    size_t taken;
  } cases[] = {
      {"CR LF", {{OK, '\n'}, {OK, '3'}}, {ERR, 0}, 1},
      {"CR alone", {}, {ERR, 0}, 0},
      {"CR CR", {{OK, '\r'}, {OK, '\n'}}, {OK, '\r'}, 1},
      {"CR and a digit", {{OK, '4'}}, {OK, '4'}, 1},
      {"CR and ESC", {{OK, 27}}, {OK, 27}, 1},
      {"CR and a key code", {{KEY_CODE_YES, KEY_UP}}, {KEY_CODE_YES, KEY_UP}, 1},
  };
  for (const auto& c : cases) {
    ScriptedReads reads{c.reads, 0, {}};
    const TerminalRead next = TakeAfterCr(std::ref(reads));
    EXPECT_EQ(next.result, c.next.result) << c.what;
    EXPECT_EQ(next.ch, c.next.ch) << c.what;
    EXPECT_EQ(reads.taken, c.taken) << c.what << ": reads taken";
    // Only what came at once: a CR is never waited after.
    ASSERT_EQ(reads.rests.size(), 1u) << c.what;
    EXPECT_FALSE(reads.rests[0]) << c.what;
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
  EXPECT_EQ(DosKeyForCode(map, KEY_F(11)), ExtendedKey(kScanF11));
  EXPECT_EQ(DosKeyForCode(map, KEY_F(12)), ExtendedKey(kScanF12));
  EXPECT_EQ(DosKeyForCode(map, KEY_BTAB), ExtendedKey(15));
  EXPECT_EQ(DosKeyForCode(map, KEY_SLEFT), ExtendedKey(kScanLeft));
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
