// The line input field inside the prompt box, and the default-extension rule.
#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/cp865.h"
#include "workbench/screen/dialog_boxes.h"
#include "workbench/screen/line_input.h"
#include "workbench/screen/screen_services.h"

namespace kviro::test {
namespace {

// Runs the line editor on a proposal with scripted keys and checks the text, the way it ended, the
// bells and the field on the screen. RunEdit sets up the workbench and the prompt box, calls
// EditLine and gathers the outcome in an EditResult; hooks inside the key scripts look at the
// screen between two keys. The last test needs no screen and checks which extension is proposed
// for a file name.
struct EditResult {
  std::string text;
  bool escaped = true;
  uint64_t bells = 0;
};

// Edits a proposal with the keys in the field the file commands use: row 6 from column 6,
// width 34, inside the prompt box.
EditResult RunEdit(const std::string& proposal, const KeyScript& keys) {
  StartWorkbench(keys);
  OpenPromptBox("Save filnavn:");
  SetColours(CurrentPalette.DialogBox);
  // The bell counter is a running total, so the difference counts just the bells rung during the
  // edit.
  const uint64_t bells = Console.bellCount;
  EditResult r;
  r.text = proposal;
  // EditLine changes the text in place and returns false when ESC ended it. A width of 34 gives 35
  // usable columns, 6 to 40, with the box frame in column 41.
  r.escaped = !EditLine(6, 6, r.text, 34);
  r.bells = Console.bellCount - bells;
  return r;
}

TEST(EditLine, KeysEditTheProposal) {
  // 49 letters put the cursor at position 50, where a further letter beeps. The limit concerns the
  // cursor and not the length: after one Left a letter still goes in, which makes the text 50
  // long.
  const std::string a49(49, 'a');
  struct Case {
    const char* what;
    std::string proposal;
    KeyScript keys;
    std::string text;
    bool escaped;
    uint64_t bells;
  };
  // The cursor starts behind the proposal, which stays fresh until a key edits it or moves the
  // cursor. A letter typed while it is fresh replaces it all; Right or Delete behind the text
  // changes nothing and keeps it fresh, while Left or Backspace ends that. For "*.KVR", two Lefts
  // put the cursor on V, Delete removes it and x takes its place: "*.KxR". ESC gives the proposal
  // back whatever was typed. Movements and deletions with nothing to act on are silent, but each
  // of the nine meaningless keys beeps.
  const std::vector<Case> cases = {
      {"Enter at once", "*.KVR", KeyScript().Enter(), "*.KVR", false, 0},
      {"ESC at once", "*.KVR", KeyScript().Esc(), "*.KVR", true, 0},
      {"ESC after editing", "*.KVR", KeyScript().Type("ab").Key(8).Esc(), "*.KVR", true, 0},
      {"a letter first replaces the proposal", "*.KVR", KeyScript().Type("P").Enter(), "P", false,
       0},
      {"Left then Right: the letter is appended", "*.KVR",
       KeyScript().Ext(kScanLeft).Ext(kScanRight).Type("x").Enter(), "*.KVRx", false, 0},
      {"Right behind the text, then a letter", "TEST",
       KeyScript().Ext(kScanRight).Type("x").Enter(), "x", false, 0},
      {"Delete first keeps it fresh", "TEST", KeyScript().Ext(kScanDelete).Type("x").Enter(), "x",
       false, 0},
      {"Left first: the letter is inserted", "*.KVR", KeyScript().Ext(kScanLeft).Type("x").Enter(),
       "*.KVxR", false, 0},
      {"Backspace first: the letter is appended", "*.KVR", KeyScript().Key(8).Type("x").Enter(),
       "*.KVx", false, 0},
      {"Delete inside the text", "*.KVR",
       KeyScript().Ext(kScanLeft).Ext(kScanLeft).Ext(kScanDelete).Type("x").Enter(), "*.KxR", false,
       0},
      {"Backspace in the middle", "ABCD", KeyScript().Ext(kScanLeft).Ext(kScanLeft).Key(8).Enter(),
       "ACD", false, 0},
      {"Left, Backspace at position 1, Right, Delete behind: silent", "",
       KeyScript().Ext(kScanLeft).Key(8).Ext(kScanRight).Ext(kScanDelete).Type("a").Enter(), "a",
       false, 0},
      {"Left at position 1 and Delete there", "AB",
       KeyScript().Ext(kScanLeft).Ext(kScanLeft).Ext(kScanLeft).Ext(kScanDelete).Enter(), "B",
       false, 0},
      {"keys that mean nothing beep", "TEST",
       KeyScript()
           .Ext(kScanUp)
           .Ext(kScanDown)
           .Ext(kScanHome)
           .Ext(kScanEnd)
           .Ext(kScanF1)
           .Key(kKeyTab)
           .Key(1)
           .Key(127)
           .Key(200)
           .Enter(),
       "TEST", false, 9},
      {"the cursor behind the 49th character beeps", "", KeyScript().Type(a49 + "bc").Enter(), a49,
       false, 2},
      {"the cursor further front still inserts", "",
       KeyScript().Type(a49).Ext(kScanLeft).Type("b").Enter(), std::string(48, 'a') + "ba", false,
       0},
  };
  for (const Case& c : cases) {
    const EditResult r = RunEdit(c.proposal, c.keys);
    EXPECT_EQ(r.text, c.text) << c.what;
    EXPECT_EQ(r.escaped, c.escaped) << c.what;
    EXPECT_EQ(r.bells, c.bells) << c.what;
    // After ESC the text is the proposal again while the field may still show the edited one, so
    // the two are not compared.
    if (!c.escaped) {
      // The field shows the text from its first column, cut at its right edge.
      const std::string shown = r.text.substr(0, 35);
      EXPECT_TRUE(RowReads(6, 6, shown)) << c.what;
    }
    EXPECT_TRUE(RowReads(41, 6, "│ ")) << c.what;
  }
}

TEST(EditLine, TheTextGrowsToEightyCharactersAtMost) {
  KeyScript keys;
  keys.Type(std::string(49, 'a'));
  for (int i = 0; i < 49; ++i) keys.Ext(kScanLeft);
  // The 49 Lefts took the cursor from position 50 to 1, clear of the limit there. The first 31 B's
  // fill the text to 80 characters; each of the other nine pushes an a off the end, so 40 a's
  // remain and no bell rings.
  keys.Type(std::string(40, 'B')).Enter();
  const EditResult r = RunEdit("", keys);
  EXPECT_EQ(r.text, std::string(40, 'B') + std::string(40, 'a'));
  EXPECT_EQ(r.bells, 0u);
}

TEST(EditLine, ALongTextIsCutAtTheFieldsRightEdge) {
  const std::string proposal = "/HOME/BRUGER/PROGRAMMER/KVIRO/OPGAVER/UGE12/SUM";  // 47
  const EditResult r =
      RunEdit(proposal, KeyScript()
                            .Then([&] {
                              // Columns 6 to 40 hold the first 35 characters, and the frame beside
                              // and below them must survive the 12 that do not fit.
                              EXPECT_TRUE(RowReads(3, 6, " │ " + proposal.substr(0, 35) + "│ "));
                              EXPECT_TRUE(RowReads(3, 7, " └"));
                              EXPECT_EQ(CellColour(6, 6), "15/0");
                              EXPECT_EQ(CellColour(40, 6), "15/0");
                              EXPECT_EQ(CellColour(41, 6), "0/7");
                              EXPECT_EQ(Console.cursorX, 40);  // the cursor stays inside the field
                              EXPECT_EQ(Console.cursorY, 6);
                              EXPECT_TRUE(Console.cursorVisible);
                            })
                            .Key(8)
                            .Enter());
  // Backspace removed the 47th character, which was out of sight: editing follows the position in
  // the text, not the column where the cursor is held.
  EXPECT_EQ(r.text, proposal.substr(0, 46));
  EXPECT_TRUE(RowReads(3, 6, " │ " + proposal.substr(0, 35) + "│ "));
  EXPECT_TRUE(RowReads(3, 7, " └"));
}

TEST(EditLine, FieldColoursAndTheStateItLeaves) {
  RunEdit("*.KVR", KeyScript()
                       .Then([] {
                         EXPECT_EQ(CellColour(6, 6), "15/0");  // the proposal in InputField colours
                         EXPECT_EQ(CellColour(11, 6),
                                   "0/7");  // the rest of the field in DialogBox colours
                         EXPECT_EQ(Console.cursorX, 11);  // right behind the text
                       })
                       .Type("ab")
                       .Then([] {
                         // The three blanks cover what was left of the five-character proposal.
                         EXPECT_TRUE(RowReads(6, 6, "ab   "));
                         EXPECT_EQ(CellColour(8, 6),
                                   "0/7");  // the proposal was cleared in DialogBox colours
                       })
                       .Key(8)
                       .Then([] {
                         EXPECT_TRUE(RowReads(6, 6, "a "));
                         EXPECT_EQ(CellColour(7, 6), "15/0");  // the blank written after a deletion
                         EXPECT_EQ(Console.cursorX, 7);
                       })
                       .Enter());
  EXPECT_EQ(Console.windowLeft, 1);
  EXPECT_EQ(Console.windowTop, 1);
  EXPECT_EQ(Console.windowRight, 80);
  EXPECT_EQ(Console.windowBottom, 25);
  // The colours in force afterwards are the remembered ones, whatever the caller had set with
  // SetColours.
  EXPECT_EQ(CurrentColours(), RememberedColours);
  EXPECT_TRUE(Console.cursorVisible);
}

TEST(DefaultExtension, AppendsKvrOnlyToAShortNameWithoutADot) {
  struct Case {
    const char* name;
    // What is to be appended, not the complete name; empty when nothing is.
    const char* result;
  };
  // Only the part behind the last slash or backslash counts: the dot in "SUB.DIR/TEST" does not
  // matter, the one in "SUB\\X.Y" does. That part may have eight characters, so ABCDEFGH gets the
  // extension and ABCDEFGHI does not. An empty name gets none, yet "SUB/" with nothing behind its
  // slash does.
  const Case cases[] = {
      {"TEST", ".KVR"},
      {"TEST.KVR", ""},
      {"TEST.", ""},
      {"A:TEST", ".KVR"},
      {"SUB.DIR\\TEST", ".KVR"},
      {"SUB.DIR/TEST", ".KVR"},
      {"ABCDEFGHI", ""},
      {"ABCDEFGH", ".KVR"},
      {"*", ".KVR"},
      {"*.*", ""},
      {"", ""},
      {"/HOME/ABCDEFGH", ".KVR"},
      {"\\A.B\\ABCDEFGHI", ""},
      {"SUB\\X.Y", ""},
      {"SUB/", ".KVR"},
      {"DIR.EXT/", ".KVR"},
      {".KVR", ""},
      {"/ABCDEFGHI", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultExtension(c.name), c.result) << c.name;
  }
}

}  // namespace
}  // namespace kviro::test
