// The keys of the modes: one value per key, and F1 and the scroll keys acting only at the waits
// that let them act.
#include <string>

#include "harness.h"
#include "workbench/screen/help_panel.h"
#include "workbench/screen/keyboard.h"
#include "workbench/screen/panels.h"

namespace kviro::test {
namespace {

// Plays scripted keys to two readers and checks what they return and what they change.
// ReadCommandKey may scroll the memory panel or toggle the help, as far as its argument permits,
// and records the key's code in LastKey. ReadWholeKey joins the bytes of a key and leaves all that
// state alone.
TEST(Keyboard, WorkbenchKeysActWhereTheWaitLetsThem) {
  struct Case {
    const char* what;
    KeyScript key;
    WorkbenchKeys acting;
    Key read;
    int firstVisibleCell;  // from 16
    bool helpShown;
  };
  // The last two rows need the extended flag: H has code 72 like Up, and 59 is also the scan code
  // of F1, so the code by itself cannot tell them apart.
  const Case cases[] = {
      {"PgDn scrolls where scrolling acts",
       KeyScript().Ext(kScanPgDn),
       kAllWorkbenchKeys,
       {kScanPgDn, true},
       32,
       false},
      {"Ctrl+PgUp goes to the top",
       KeyScript().Ext(kScanCtrlPgUp),
       kAllWorkbenchKeys,
       {kScanCtrlPgUp, true},
       0,
       false},
      {"Ctrl+PgDn goes to the last page",
       KeyScript().Ext(kScanCtrlPgDn),
       kAllWorkbenchKeys,
       {kScanCtrlPgDn, true},
       68,
       false},
      {"Up at a help-only wait does not scroll",
       KeyScript().Ext(kScanUp),
       kHelpKey,
       {kScanUp, true},
       16,
       false},
      {"F1 toggles where help acts", KeyScript().Ext(kScanF1), kHelpKey, {kScanF1, true}, 16, true},
      {"F1 at a dialog wait does nothing",
       KeyScript().Ext(kScanF1),
       kNoWorkbenchKeys,
       {kScanF1, true},
       16,
       false},
      {"the letter H is not Up", KeyScript().Type("H"), kAllWorkbenchKeys, {'H', false}, 16, false},
      {"the byte 59 is not F1", KeyScript().Key(59), kAllWorkbenchKeys, {59, false}, 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartWorkbench(c.key);
    // From cell 16 the view can move both ways: PgDn gives 32, Ctrl+PgUp gives 0, and a remaining
    // 16 shows that nothing scrolled.
    ScrollMemoryPanel(16);
    LastKey = 0;
    const Key read = ReadCommandKey(c.acting);
    EXPECT_EQ(read.code, c.read.code);
    EXPECT_EQ(read.extended, c.read.extended);
    // The code is recorded even where the key was not allowed to act.
    EXPECT_EQ(LastKey, c.read.code);
    EXPECT_EQ(FirstVisibleCell, c.firstVisibleCell);
    EXPECT_EQ(HelpShown, c.helpShown);
  }
}

TEST(Keyboard, AWholeKeyIsReadWithoutActingOrRecording) {
  StartWorkbench(KeyScript().Ext(kScanF1).Ext(kScanDown).Type("z"));
  LastKey = 'q';
  const Key f1 = ReadWholeKey();
  const Key down = ReadWholeKey();
  EXPECT_TRUE(IsExtendedKey(f1, kScanF1));
  EXPECT_TRUE(IsExtendedKey(down, kScanDown));
  EXPECT_FALSE(HelpShown);
  EXPECT_EQ(FirstVisibleCell, 0);
  EXPECT_EQ(LastKey, 'q');
  EXPECT_TRUE(IsPlainKey(ReadWholeKey(), 'z'));  // nothing of the extended keys was left over
}

}  // namespace
}  // namespace kviro::test
