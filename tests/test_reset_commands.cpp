// The NULSTIL menu's commands, run through the menu from start-up.
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "harness.h"
#include "workbench/machine/program_io.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {
namespace {

// Puts values into A, P, a few cells and the output log, and draws them; leaves a marker in
// the memory panel that only a redraw of the panel's rows would remove.
void FillWorkbench() {
  Machine.A = 1234;
  Machine.P = 42;
  Machine.memory[0] = 850;
  Machine.memory[5] = -77;
  Machine.memory[99] = 9999;
  DrawAccumulatorBox();
  DrawProgramCounterBox();
  // Cell 99 is not drawn, since the panel at its start position shows cells 0 to 31.
  RedrawItem(0);
  RedrawItem(5);
  ProgramOutput.lines[1] = "17            ";
  ProgramOutput.lines[2] = "-3            ";
  // Two lines are in use, so the next free one is 3. The log is set by hand and must be kept
  // consistent with its lines.
  ProgramOutput.next = 3;
  DrawOutputPanel();
  SetColours(CurrentPalette.WorkArea);
  // The marker lies over the value of cell 31, the last row of the panel's right half.
  WriteAt(70, 21, "MARK");
  // The menu's own colours are put back, since the tests later expect them as the remembered ones.
  SetAndRememberColours(CurrentPalette.Normal);
}

// Whether all 100 cells hold 0.
bool MemoryIsClear() {
  for (int16_t cell : Machine.memory) {
    if (cell != 0) return false;
  }
  return true;
}

TEST(ResetCommands, EachCommandResetsItsPartOnly) {
  struct Case {
    const char* keys;
    bool registersCleared, outputCleared, memoryCleared;
    uint64_t bells;
  };
  // "n" opens the menu, the second letter picks the command and a third one answers its question.
  // The question accounts for the single bell. Answering no to "na" spares the memory only:
  // registers and output are still cleared.
  const Case cases[] = {
      {"nr", true, false, false, 0},   {"ns", false, true, false, 0},
      {"nlj", false, false, true, 1},  {"nlJ", false, false, true, 1},
      {"nly", false, false, true, 1},  {"nlY", false, false, true, 1},
      {"nln", false, false, false, 1}, {"nlN", false, false, false, 1},
      {"nan", true, true, false, 1},   {"naj", true, true, true, 1},
  };
  for (const Case& c : cases) {
    KeyScript script;
    script.Then(FillWorkbench).Type(c.keys);
    RunScript(script);
    // Both sides are truth values, so the check also fails when registers are cleared that should
    // have been kept.
    EXPECT_EQ(Machine.A == 0 && Machine.P == 0, c.registersCleared) << c.keys;
    if (!c.registersCleared) {
      EXPECT_EQ(Machine.A, 1234) << c.keys;
    }
    // An empty log has 1 as its next line; the filled one had 3.
    EXPECT_EQ(ProgramOutput.next == 1, c.outputCleared) << c.keys;
    EXPECT_EQ(MemoryIsClear(), c.memoryCleared) << c.keys;
    if (!c.memoryCleared) {
      EXPECT_EQ(Machine.memory[5], -77) << c.keys;
    }
    // The memory panel is redrawn only when the memory was cleared.
    EXPECT_EQ(ScreenText(70, 73, 21) == "MARK", !c.memoryCleared) << c.keys << DumpScreen();
    EXPECT_EQ(Console.bellCount, c.bells) << c.keys;
    EXPECT_TRUE(RowReads(36, 1, " NULSTIL ")) << c.keys;
    EXPECT_TRUE(RowReads(1, 24, "ESC: retur til hovedmenu")) << c.keys;
    EXPECT_EQ(RememberedColours, CurrentPalette.Normal) << c.keys;
    EXPECT_EQ(CurrentMenu, MenuId::Reset) << c.keys;
  }
}

TEST(ResetCommands, RegistersShowZeroAfterRegistre) {
  KeyScript script;
  script.Then(FillWorkbench).Type("nr");
  RunScript(script);
  EXPECT_TRUE(RowReads(26, 7, "A:│   0000 │"));
  EXPECT_TRUE(RowReads(26, 10, "P:    │ 00 │"));
}

TEST(ResetCommands, SkaermLeavesSixBlankLinesAndAnEmptyLog) {
  KeyScript script;
  script.Then(FillWorkbench).Type("ns");
  RunScript(script);
  EXPECT_EQ(ProgramOutput.next, 1);
  for (int i = 1; i <= 6; ++i) {
    // Cleared lines hold 20 blanks, not the 14 characters of a written line.
    EXPECT_EQ(ProgramOutput.lines[i], std::string(20, ' ')) << i;
    EXPECT_TRUE(RowReads(28, 14 + i, std::string(15, ' '))) << i;
    // Column 42 lies just past the fourteen text columns, so it gives the panel's background to
    // compare with.
    EXPECT_EQ(CellColour(28, 14 + i), CellColour(42, 15)) << i;
  }
}

TEST(ResetCommands, LagerAnsweredNoRestoresTheScreenAsItWas) {
  ScreenSnapshot before;
  KeyScript script;
  script.Then(FillWorkbench)
      .Type("n")
      .Then([&before] { before = Snapshot(); })
      .Type("l")
      .Then([] {
        EXPECT_TRUE(RowReads(6, 10, " ║      Ønsker du at slette     ║"));
        EXPECT_TRUE(RowReads(6, 11, " ║  maskinkode i lageret? (j/n) ║"));
      })
      .Type("n");
  RunScript(script);
  // Only the menu bar's highlight moved from "Registre" to "Lager".
  ScreenSnapshot after = Snapshot();
  // Snapshot rows count from 0, so index 2 is screen row 3, the menu bar. Copying it over takes
  // the moved highlight out of the comparison.
  for (int x = 0; x < 80; ++x) after.cells[2][x] = before.cells[2][x];
  EXPECT_TRUE(SameScreen(before, after));
}

TEST(ResetCommands, LagerWithThePanelAtFortyShowsCellsZeroToThirtyOne) {
  KeyScript script;
  script.Then([] {
    FillWorkbench();
    ScrollMemoryPanel(40);
    FirstVisibleCell = 40;
  });
  script.Type("nlj");
  RunScript(script);
  EXPECT_EQ(FirstVisibleCell, 0);
  for (int i = 0; i < 16; ++i) {
    // Cell numbers are right-aligned in three columns: 5 becomes two blanks and the digit, 12 one
    // blank and two digits.
    const std::string left = (i < 10 ? "  " : " ") + std::to_string(i);
    EXPECT_TRUE(RowReads(46, 6 + i, left)) << i;
    // The right half continues sixteen cells on, so row 6 shows cell 16 and row 21 shows cell 31.
    EXPECT_TRUE(RowReads(64, 6 + i, " " + std::to_string(i + 16))) << i;
    EXPECT_TRUE(RowReads(51, 6 + i, "   0000 ")) << i;
    EXPECT_TRUE(RowReads(69, 6 + i, "   0000 ")) << i;
    EXPECT_EQ(CellColour(46, 6 + i), "7/1") << i;
  }
}

TEST(ResetCommands, KeysOtherThanAnAnswerBeepAndKeepTheQuestionOpen) {
  KeyScript script;
  script.Then(FillWorkbench).Type("nl");
  const std::vector<uint8_t> scans = {kScanUp, kScanDown, kScanPgDn, kScanCtrlPgDn, kScanF1};
  for (uint8_t scan : scans) script.Ext(scan);
  // ESC is not taken as a no here; it beeps like Enter and "x".
  script.Enter().Esc().Type("x").Then([] {
    EXPECT_TRUE(RowReads(6, 11, " ║  maskinkode i lageret? (j/n) ║"));
    // One bell for the question, five for the extended keys and three for Enter, ESC and "x".
    EXPECT_EQ(Console.bellCount, 1u + 5u + 3u);
    EXPECT_EQ(FirstVisibleCell, 0);  // the scroll keys did not scroll
  });
  script.Type("n");
  RunScript(script);
  EXPECT_EQ(Machine.memory[0], 850);
  EXPECT_EQ(CurrentMenu, MenuId::Reset);
}

TEST(ResetCommands, AfterSkaermTheNextOutputGoesToLineOne) {
  KeyScript script;
  script.Then([] {
    for (int i = 1; i <= 6; ++i) ProgramOutput.lines[i] = std::to_string(i) + "             ";
    ProgramOutput.next = 7;
    DrawOutputPanel();
    Machine.memory[0] = 950;  // UD 50
    Machine.memory[1] = 100;  // STOP
    Machine.memory[50] = 7;
  });
  // ESC goes back to the main menu, where "r" starts the program; P is still 0 from start-up.
  script.Type("ns").Esc().Type("r").Then([] {
    EXPECT_EQ(ProgramOutput.next, 2);
    EXPECT_EQ(ProgramOutput.lines[1].substr(0, 2), "7 ");
    EXPECT_TRUE(RowReads(28, 15, "7             "));
    // A blank second row shows that the old lines are gone from the screen and not merely written
    // over from the top.
    EXPECT_TRUE(RowReads(28, 16, std::string(14, ' ')));
  });
  RunScript(script);
}

}  // namespace
}  // namespace kviro::test
