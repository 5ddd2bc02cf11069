// Run and Steprun through the whole program: titles, status lines, the marker, pause, stop and
// the end messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/machine_state.h"
#include "harness.h"
#include "in_english.h"
#include "program_fixture.h"
#include "workbench/machine/program_io.h"
#include "workbench/machine/run_engine.h"
#include "workbench/screen/help_panel.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"

namespace kviro::test {
namespace {

// Plays scripted keys through the main menu, starting machine programs with "r" for Run or "s" for
// Steprun, and checks the screen, the machine and the output log at chosen moments. A test builds
// a KeyScript from a Program with WithProgram and queues keys, poll counts and checks on it; these
// take effect when RunScript plays the script. Checks read shared globals such as Machine,
// FirstVisibleCell and ProgramOutput, so they must be queued at the right place between the keys.
// A running program is caught either after a number of keyboard polls or, through AtNextWait, when
// it stops for a key. Later tests compare Run with Steprun and measure the frames and waits of a
// run at different speeds.
const char* const kRunning =
    "MELLEMRUM: pause                                     ESC: stop maskinkodeprogram";
// The ESC half starts in the same column as in kRunning, so a change of state is seen in the SPACE
// half alone.
const char* const kPaused =
    "MELLEMRUM: genoptag run                              ESC: stop maskinkodeprogram";

// Holds the next check back until the program waits for a key: the polls of a running program
// come between instructions, before the screen is brought up to date.
KeyScript& AtNextWait(KeyScript& script, std::function<void()> check) {
  // 1 << 30 is about a thousand million polls, far above any count used in these tests, so the
  // wait for a key releases the check and not the count. The same script comes back, so callers
  // can chain the answer to the wait.
  return script.AfterPolls(1 << 30).Then(std::move(check));
}

// The separator column of every visible cell: the cells showing the marker.
std::vector<int> MarkedCells() {
  // Holds cell numbers, not panel positions. It stays empty when the marked cell is scrolled out
  // of view.
  std::vector<int> marked;
  // The panel shows 32 cells in two columns of 16, on rows 6 to 21. For d = 20 the separator is at
  // column 67, row 6 + 4 = 10.
  for (int d = 0; d < 32; ++d) {
    const int x = d < 16 ? 49 : 67;
    const int y = 6 + d % 16;
    // The panel may be scrolled, so its first cell is added: with FirstVisibleCell 16, the marker
    // at d = 25 belongs to cell 41.
    if (ScreenText(x, x, y) == ">") marked.push_back(FirstVisibleCell + d);
    // A cell without the marker must show its colon again, which catches a marker wiped to a
    // blank. EXPECT lets the scan go on after a bad cell.
    EXPECT_TRUE(ScreenText(x, x, y) == ">" || ScreenText(x, x, y) == ":") << DumpScreen();
  }
  return marked;
}

// Checks the screen after a run returned to the main menu.
void ExpectBackAtMenu() {
  EXPECT_TRUE(RowReads(35, 1, " HOVEDMENU "));
  // The whole row is compared, since the tail of a longer status line could otherwise be left
  // standing unnoticed.
  EXPECT_TRUE(RowReads(1, 24, std::string(80, ' ')));
  EXPECT_EQ(CellColour(1, 24), "7/0");
  // Each way out of a run must take the marker away, whether the program ended, was stopped or
  // never started.
  EXPECT_TRUE(MarkedCells().empty());
  EXPECT_EQ(RememberedColours, CurrentPalette.Normal);
}

// The word 100 is STOP. It is executed like any other instruction, so P has moved from 0 to 1 by
// the time the end message waits, and SPACE, Enter, a letter and F5 must leave that message
// standing.
TEST(Run, ProgramStartingWithStopEndsAfterOneStepAndOnlyEscLeaves) {
  KeyScript script = WithProgram({{{0, 100}}});
  script.Type("r")
      .Then([] {
        EXPECT_TRUE(RowReads(1, 3, "Maskinkodeprogram afsluttet - Tryk på ESC "));
        EXPECT_EQ(CellColour(1, 3), "7/0");
        // "Maskinkodeprogram afsluttet - " takes 30 columns and "Tryk på ESC" the next 11, so
        // columns 30, 31, 41 and 42 pin both edges of the part with swapped colours.
        EXPECT_EQ(CellColour(30, 3), "7/0");
        EXPECT_EQ(CellColour(31, 3), "0/7");
        EXPECT_EQ(CellColour(41, 3), "0/7");
        EXPECT_EQ(CellColour(42, 3), "7/0");
        EXPECT_TRUE(RowReads(38, 1, " RUN "));
        EXPECT_TRUE(RowReads(1, 24, std::string(80, ' ')));
        EXPECT_EQ(Machine.P, 1);
        EXPECT_TRUE(RowReads(32, 10, "│ 01 │"));
        // The marker stands at the cell P points to, which after the STOP is the one behind it.
        EXPECT_EQ(MarkedCells(), std::vector<int>{1});
      })
      .Space()
      .Enter()
      .Type("x")
      .Ext(kScanF5)
      .Then([] { EXPECT_TRUE(RowReads(1, 3, "Maskinkodeprogram afsluttet - Tryk på ESC ")); })
      .Esc()
      .Then([] {
        ExpectBackAtMenu();
        EXPECT_EQ(CellColour(13, 3), "0/7");  // "Run" stays selected
      });
  RunScript(script);
}

TEST(Steprun, EscAtTheStartPromptExecutesNothing) {
  // A Program lists its cells as number and word, then A, then P. Here P starts at 5, and HENT 10
  // there would load 77 into A, so A = 0 and P = 5 at the end prove that the instruction was not
  // executed.
  KeyScript script = WithProgram({{{5, 210}, {10, 77}}, 0, 5});
  script.Type("s")
      .Then([] {
        EXPECT_TRUE(RowReads(36, 1, " STEPRUN "));
        EXPECT_TRUE(RowReads(1, 24, kStepStart));
        EXPECT_EQ(CellColour(1, 24), "0/7");
        EXPECT_EQ(MarkedCells(), std::vector<int>{5});
        // Cell 5 is in the left column of the unscrolled panel, at row 6 + 5 = 11, so this is the
        // colour of the marker itself.
        EXPECT_EQ(CellColour(49, 11), "7/1");
        EXPECT_TRUE(RowReads(1, 3, std::string(80, ' ')));
      })
      .Ext(kScanF2)
      .Key('x')
      .Esc()
      .Then([] {
        ExpectBackAtMenu();
        EXPECT_EQ(Machine.P, 5);
        EXPECT_EQ(Machine.A, 0);
      });
  RunScript(script);
}

// The first SPACE answers the start prompt and already executes an instruction, so four of them
// take the program through its STOP. A goes from 5 to 5 + 7 = 12, and GEM then copies 12 into cell
// 12.
TEST(Steprun, SpaceExecutesOneInstructionAtATime) {
  // HENT 10, ADD 11, GEM 12, STOP
  KeyScript script = WithProgram({{{0, 210}, {1, 411}, {2, 312}, {3, 100}, {10, 5}, {11, 7}}});
  // The state expected after one of the first three instructions; p is also the cell where the
  // marker must stand.
  struct After {
    int p;
    const char* a;
    const char* cell12;
  };
  const After steps[] = {
      {1, "   0005 ", "   0000 "}, {2, "   0012 ", "   0000 "}, {3, "   0012 ", "   0012 "}};
  script.Type("s");
  for (const After& s : steps) {
    // The check runs later, inside RunScript, so it takes its own copy of the row instead of a
    // reference to the loop variable.
    script.Space().Then([s] {
      EXPECT_EQ(Machine.P, s.p);
      // The "0" in front is right only while P has a single digit, as it has throughout this
      // program.
      EXPECT_TRUE(RowReads(33, 10, " 0" + std::to_string(s.p) + " "));
      EXPECT_TRUE(RowReads(29, 7, s.a));
      EXPECT_TRUE(RowReads(51, 18, s.cell12));
      EXPECT_EQ(MarkedCells(), std::vector<int>{s.p});
      EXPECT_TRUE(RowReads(1, 24, kStepNext));
      EXPECT_TRUE(RowReads(36, 1, " STEPRUN "));
    });
    // Keys other than SPACE and ESC do not step.
    script.Ext(kScanF5).Key(kKeyEnter).Key('a').Then([s] { EXPECT_EQ(Machine.P, s.p); });
  }
  // This SPACE executes the STOP in cell 3 and leaves P at 4. The one after it must not step any
  // further, because the end message takes no key but ESC.
  script.Space()
      .Then([] {
        EXPECT_TRUE(RowReads(1, 3, "Maskinkodeprogram afsluttet - Tryk på ESC"));
        EXPECT_TRUE(RowReads(36, 1, " STEPRUN "));
        EXPECT_EQ(Machine.P, 4);
      })
      .Space()
      .Then([] { EXPECT_EQ(Machine.P, 4); })
      .Esc()
      .Then([] { ExpectBackAtMenu(); });
  RunScript(script);
}

TEST(Steprun, EscBetweenInstructionsEndsWithoutMessage) {
  KeyScript script = WithProgram({});
  // With no words given for the cells, two steps just move P from 0 to 2, so the ESC falls between
  // instructions. It leads straight to the menu, with no stop message to dismiss.
  script.Type("s").Space().Space().Esc().Then([] {
    ExpectBackAtMenu();
    EXPECT_EQ(Machine.P, 2);
  });
  RunScript(script);
}

TEST(Steprun, MarkerOutsideThePanelComesBackAfterScrolling) {
  // P starts at 40, outside the cells 0 to 31 that the panel shows at first, so there is no place
  // to draw the marker.
  KeyScript script = WithProgram({{}, 0, 40});
  script.Type("s")
      .Then([] { EXPECT_TRUE(MarkedCells().empty()); })
      .Ext(kScanPgDn)
      .Then([] {
        EXPECT_EQ(FirstVisibleCell, 16);
        EXPECT_TRUE(MarkedCells().empty());  // drawn again only by the next instruction
      })
      .Space()
      .Then([] {
        // Cells 16 to 47 are in view now. Cell 41 is number 25 among them, which puts it in the
        // right column at row 6 + 9 = 15.
        EXPECT_EQ(MarkedCells(), std::vector<int>{41});
        EXPECT_TRUE(RowReads(64, 15, " 41>"));
      })
      .Ext(kScanUp)
      .Then([] {
        // Scrolling draws the cells without the marker even though cell 41 is still in view; the
        // next instruction draws it at 42.
        EXPECT_EQ(FirstVisibleCell, 15);
        EXPECT_TRUE(MarkedCells().empty());
      })
      .Space()
      .Then([] { EXPECT_EQ(MarkedCells(), std::vector<int>{42}); })
      .Ext(kScanCtrlPgUp)
      .Space()
      .Then([] {
        // The last step took P to 43, past the 31 that is the highest cell in view after the jump
        // to the top.
        EXPECT_EQ(FirstVisibleCell, 0);
        EXPECT_TRUE(MarkedCells().empty());
      })
      .Esc()
      .Then([] { ExpectBackAtMenu(); });
  RunScript(script);
}

TEST(Run, SpacePausesAndResumesAndEscWhilePausedReturnsAtOnce) {
  // HOP 0 in cell 0 jumps to itself, so P stays 0 and the program runs until a key stops it. That
  // makes the screen at the pause predictable whatever the exact poll.
  KeyScript script = WithProgram({{{0, 1000}}});  // HOP 0
  script.Type("r")
      .AfterPolls(3000)
      .Space()
      .Then([] {
        EXPECT_TRUE(RowReads(34, 1, " RUN - PAUSE "));
        EXPECT_TRUE(RowReads(1, 24, kPaused));
        EXPECT_TRUE(RowReads(1, 3, std::string(80, ' ')));
        EXPECT_EQ(MarkedCells(), std::vector<int>{0});
        EXPECT_TRUE(RowReads(33, 10, " 00 "));
      })
      .Ext(kScanF1)  // acts, but does not resume
      .Then([] {
        // The help key works during the pause, and the title checked next shows that the run did
        // not resume because of it.
        EXPECT_TRUE(HelpShown);
        EXPECT_TRUE(RowReads(34, 1, " RUN - PAUSE "));
      })
      .Key('x')
      .Space()
      .Then([] {
        EXPECT_TRUE(RowReads(38, 1, " RUN "));
        EXPECT_TRUE(RowReads(1, 24, kRunning));
      })
      .AfterPolls(500)
      .Space()
      .Then([] { EXPECT_TRUE(RowReads(34, 1, " RUN - PAUSE ")); })
      .Esc()
      .Then([] {
        ExpectBackAtMenu();
        // Row 3 shows the menu again at once. ESC from a pause has no stop message, unlike ESC
        // while the program runs.
        EXPECT_TRUE(RowReads(1, 3, "Edit"));
        EXPECT_TRUE(HelpShown);
      });
  RunScript(script);
}

TEST(Run, StatusLinesAndMessagesInEnglish) {
  // Must live until RunScript has returned, because the texts are drawn there and not while the
  // keys are queued.
  const InEnglish english;
  const std::string running =
      "SPACE: pause                                                   ESC: stop program";
  const std::string paused =
      "SPACE: resume run                                              ESC: stop program";
  KeyScript script = WithProgram({{{0, 1000}}});  // HOP 0
  script.Type("r")
      .AfterPolls(3000)
      .Space()
      .Then([&] {
        EXPECT_TRUE(RowReads(34, 1, " RUN - PAUSE "));
        EXPECT_TRUE(RowReads(1, 24, paused));
      })
      .Space()
      .Then([&] { EXPECT_TRUE(RowReads(1, 24, running)); })
      .AfterPolls(500)
      .Esc()
      .Then([] {
        EXPECT_TRUE(RowReads(1, 3, "Program aborted - Press any key "));
        EXPECT_EQ(CellColour(18, 3), "7/0");
        // "Program aborted - " takes 18 columns, so the 13 characters of "Press any key" fill
        // columns 19 to 31.
        EXPECT_EQ(CellColour(19, 3), "0/7");
        EXPECT_EQ(CellColour(31, 3), "0/7");
        EXPECT_EQ(CellColour(32, 3), "7/0");
      });
  RunScript(script);
}

TEST(Steprun, StatusLinesAndEndMessageInEnglish) {
  const InEnglish english;
  // Two instructions are enough for the three texts: the start prompt, the line between
  // instructions after HENT, and the end message after STOP.
  KeyScript script = WithProgram({{{0, 210}, {1, 100}}});  // HENT 10, STOP
  script.Type("s")
      .Then([] {
        EXPECT_TRUE(RowReads(
            1, 24,
            "SPACE: start program                                      ESC: back to main menu"));
      })
      .Space()
      .Then([] {
        EXPECT_TRUE(RowReads(
            1, 24,
            "SPACE: execute next instruction                                ESC: stop program"));
      })
      .Space()
      .Then([] {
        EXPECT_TRUE(RowReads(37, 1, " STEP "));
        EXPECT_TRUE(RowReads(1, 3, "Program ended - Press ESC "));
        EXPECT_EQ(CellColour(16, 3), "7/0");
        // "Program ended - " takes 16 columns, so "Press ESC" fills columns 17 to 25.
        EXPECT_EQ(CellColour(17, 3), "0/7");
        EXPECT_EQ(CellColour(25, 3), "0/7");
      });
  RunScript(script);
}

// The key that dismisses the stop message is not always swallowed: F1 also opens the help and the
// down arrow also scrolls the panel by one cell, while a letter or ESC just returns.
TEST(Run, EscShowsTheStopMessageAndAnyKeyReturns) {
  struct Case {
    const char* name;
    bool extended;
    uint8_t key;
  };
  const Case cases[] = {{"letter", false, 'q'},
                        {"F1", true, kScanF1},
                        {"arrow", true, kScanDown},
                        {"ESC", false, kKeyEsc}};
  for (const Case& c : cases) {
    KeyScript script = WithProgram({{{0, 1000}}});
    script.Type("r").AfterPolls(2000).Esc().Then([] {
      EXPECT_TRUE(RowReads(1, 3, "Maskinkodeprogram afbrudt - Tryk på en tast "));
      EXPECT_EQ(CellColour(28, 3), "7/0");
      // "Maskinkodeprogram afbrudt - " takes 28 columns and "Tryk på en tast" 15, which gives
      // columns 29 to 43.
      EXPECT_EQ(CellColour(29, 3), "0/7");
      EXPECT_EQ(CellColour(43, 3), "0/7");
      EXPECT_EQ(CellColour(44, 3), "7/0");
      EXPECT_TRUE(RowReads(1, 24, std::string(80, ' ')));
      EXPECT_TRUE(RowReads(38, 1, " RUN "));
    });
    if (c.extended) {
      script.Ext(c.key);
    } else {
      script.Key(c.key);
    }
    // A reference to the case is enough here, since RunScript plays the script before the loop
    // moves on.
    script.Then([&c] {
      SCOPED_TRACE(c.name);
      ExpectBackAtMenu();
      // Scan codes and plain keys share the same range of numbers, so the code alone does not tell
      // which key was pressed.
      EXPECT_EQ(HelpShown, c.key == kScanF1 && c.extended);
      EXPECT_EQ(FirstVisibleCell, c.key == kScanDown && c.extended ? 1 : 0);
    });
    RunScript(script);
  }
}

TEST(Run, ExtendedKeysDuringRunNeitherPauseNorStop) {
  // Each key gets a hundred polls to itself. Had one of them paused the run, the final SPACE would
  // have resumed it and the title would not read PAUSE.
  KeyScript script = WithProgram({{{0, 1000}}});
  script.Type("r")
      .AfterPolls(100)
      .Ext(kScanF5)
      .AfterPolls(100)
      .Ext(kScanF1)
      .AfterPolls(100)
      .Ext(kScanPgDn)
      .AfterPolls(100)
      .Ext(kScanHome)
      .AfterPolls(100)
      .Key('x')
      .AfterPolls(100)
      .Space()
      .Then([] {
        EXPECT_TRUE(RowReads(34, 1, " RUN - PAUSE "));
        EXPECT_TRUE(HelpShown);
        // PgDn moved the panel by 16 and Home after it did not move it back. P stays at 0, above
        // the first visible cell, so no marker can be in view.
        EXPECT_EQ(FirstVisibleCell, 16);
        EXPECT_TRUE(MarkedCells().empty());
      })
      .Esc();
  RunScript(script);
}

TEST(Run, PanelsAreUpToDateAtEveryKeyWait) {
  // A counting loop: cell 20 counts up, A follows it; the pause must show the latest values.
  // 0: HENT 20, 1: ADD 21, 2: GEM 20, 3: HOP 0
  KeyScript script = WithProgram({{{0, 220}, {1, 421}, {2, 320}, {3, 1000}, {21, 1}}});
  script.Type("r")
      .AfterPolls(4321)
      .Space()
      .Then([] {
        EXPECT_TRUE(
            RowReads(29, 7, FormatCellValue(static_cast<int16_t>(Machine.A)).insert(0, "  ")));
        EXPECT_TRUE(RowReads(69, 10, FormatCellValue(Machine.memory[20]).insert(0, "  ") + " "));
        // The loop keeps P between 0 and 3, so one digit behind the "0" is enough.
        EXPECT_TRUE(RowReads(33, 10, " 0" + std::to_string(Machine.P) + " "));
        EXPECT_EQ(MarkedCells(), std::vector<int>{Machine.P});
        // A round takes four instructions with one poll each, so 4321 polls give about 1080
        // rounds. The bound shows that the loop really ran far before the pause.
        EXPECT_GT(Machine.memory[20], 1000);
        // Drawing every item afresh changes nothing: no redraw is left behind.
        const ScreenSnapshot shown = Snapshot();
        // This goes through the cells outside the panel too, so drawing one of those must not
        // touch the screen either.
        for (int i = 0; i < kMemoryCells; ++i) RedrawItem(i);
        RedrawItem(ItemA);
        RedrawItem(ItemP);
        EXPECT_TRUE(SameScreen(shown, Snapshot()));
      })
      .Esc();
  RunScript(script);
}

TEST(Run, DivisionByZeroEndsNormallyAfterItsOutputLine) {
  // Six outputs, then DIV by the zero cell 30, with A = 77.
  Program program{{}, 77, 0};
  // Cell i gets UD 20+i, and cell 20+i holds i + 1, so the outputs are 1 to 6.
  for (int i = 0; i < 6; ++i) {
    program.cells.push_back({i, 920 + i});
    program.cells.push_back({20 + i, i + 1});
  }
  // 730 is DIV 30, and cell 30 is left at zero.
  program.cells.push_back({6, 730});
  KeyScript script = WithProgram(program);
  AtNextWait(script.Type("r"), [] {
    EXPECT_TRUE(RowReads(1, 3, "Maskinkodeprogram afsluttet - Tryk på ESC"));
    // The panel has six lines, on rows 15 to 20. The division line is the seventh, so output 1 has
    // scrolled away and 2 to 6 stand on rows 15 to 19.
    for (int i = 1; i <= 5; ++i) {
      EXPECT_TRUE(RowReads(28, 14 + i, std::to_string(i + 1) + std::string(13, ' ') + " "));
    }
    EXPECT_TRUE(RowReads(28, 20, "DIVISION MED 0 "));
    EXPECT_EQ(CellColour(41, 20), "7/2");
    // The failed division leaves A as it was, while P has moved past the instruction to 7.
    EXPECT_EQ(Machine.A, 77);
    EXPECT_TRUE(RowReads(29, 7, "   0077 "));
    EXPECT_EQ(Machine.P, 7);
    // The index of the next line starts at 1, so six outputs bring it to 7. The division line then
    // scrolls the log instead of raising it further.
    EXPECT_EQ(ProgramOutput.next, 7);
  });
  RunScript(script);
}

TEST(Run, SevenOutputsScrollThePanel) {
  // The values cover a sign, zero and both ends of the range. The first one scrolls out, so the
  // panel must start with -45.
  const int values[] = {1, -45, 0, 9999, -9999, 6, 7};
  Program program;
  for (int i = 0; i < 7; ++i) {
    program.cells.push_back({i, 930 + i});
    program.cells.push_back({30 + i, values[i]});
  }
  program.cells.push_back({7, 100});
  KeyScript script = WithProgram(program);
  AtNextWait(script.Type("r"), [] {
    const char* const lines[] = {"-45           ", "0             ", "9999          ",
                                 "-9999         ", "6             ", "7             "};
    for (int i = 0; i < 6; ++i) {
      EXPECT_TRUE(RowReads(28, 15 + i, std::string(lines[i]) + " "));
      EXPECT_EQ(CellColour(28, 15 + i), "7/2");
      // Column 42 is the blank behind the 14 columns of text; it must keep the panel's colour when
      // lines scroll.
      EXPECT_EQ(CellColour(42, 15 + i), "7/2");
    }
  });
  RunScript(script);
}

TEST(Run, OutputContinuesBelowThePreviousRun) {
  KeyScript script = WithProgram({{{0, 910}, {1, 100}, {10, 321}}});
  AtNextWait(script.Type("r"), [] { EXPECT_EQ(ProgramOutput.next, 2); });
  // The STOP left P at 2, so it is set back to 0 for the second run. Enter is enough to start it
  // because "Run" stays selected in the menu.
  script.Esc().Then([] { Machine.P = 0; }).Enter();
  AtNextWait(script, [] {
    EXPECT_TRUE(RowReads(28, 15, "321           "));
    EXPECT_TRUE(RowReads(28, 16, "321           "));
    EXPECT_EQ(ProgramOutput.next, 3);
  });
  script.AfterPolls(1)
      .Then([] { EXPECT_TRUE(RowReads(1, 3, "Maskinkodeprogram afsluttet - Tryk på ESC ")); })
      .Esc()
      .Then([] { ExpectBackAtMenu(); });
  RunScript(script);
}

TEST(Run, IndPromptShowsTheCellAsTheInstructionBeforeLeftIt) {
  // 0: HENT 10, 1: GEM 20, 2: IND 20, 3: STOP. GEM has drawn 5 into cell 20; IND's clearing of
  // the cell is drawn only once the number is in, so the prompt still shows 5.
  KeyScript script = WithProgram({{{0, 210}, {1, 320}, {2, 820}, {3, 100}, {10, 5}}});
  AtNextWait(script.Type("r"), [] {
    // The memory is already cleared while the panel still shows 5. In the same way P reads 3 in
    // its box while the marker stands at 2, where GEM left it.
    EXPECT_EQ(Machine.memory[20], 0);
    EXPECT_TRUE(RowReads(64, 10, " 20:│   0005 │"));
    EXPECT_TRUE(RowReads(29, 7, "   0005 "));
    EXPECT_TRUE(RowReads(33, 10, " 03 "));
    EXPECT_EQ(MarkedCells(), std::vector<int>{2});
  });
  script.Type("7").Enter();
  AtNextWait(script, [] {
    EXPECT_TRUE(RowReads(64, 10, " 20:│   0007 │"));
    // After the number is in, the STOP in cell 3 is executed too and takes P and the marker to 4.
    EXPECT_EQ(MarkedCells(), std::vector<int>{4});
  });
  RunScript(script);
}

// One answer typed at an IND prompt, and what the cell then holds.
struct IndAnswer {
  // The closing Enter or ESC is part of the string, as "\r" or "\x1b".
  std::string keys;
  // Given by hand and not worked out from the keys: "12345\r" leaves 2345 in the cell.
  int16_t stored;
  // True when the answer ends the program instead of entering a number.
  bool aborts;
};

struct SameAsSteprunCase {
  const char* name;
  Program program;
  int scroll;  // the memory panel is scrolled by this much before the run
  // One answer for each IND in the order they are executed, so a program has one wait more than it
  // has answers.
  std::vector<IndAnswer> answers;
};

// The instruction counts at which each IND is executed and at which the program ends, found by
// executing the program without a screen.
std::vector<int> StepsToEachWait(const SameAsSteprunCase& c) {
  // A machine of its own, so that counting the steps leaves the global Machine alone.
  MachineState state;
  for (const auto& [cell, word] : c.program.cells) state.memory[cell] = static_cast<int16_t>(word);
  state.A = c.program.a;
  state.P = static_cast<int16_t>(c.program.p);
  // The hook receives its data through a plain pointer, so the answers and the place in them
  // travel together in one struct.
  struct Context {
    const std::vector<IndAnswer>* answers;
    size_t next = 0;
  } context{&c.answers};
  MachineHooks hooks;
  hooks.context = &context;
  hooks.readInput = [](void* p, MachineState& state, int cell) {
    Context& ctx = *static_cast<Context*>(p);
    // at() throws if the program executes more INDs than the case has answers, instead of reading
    // past the end.
    const IndAnswer& answer = ctx.answers->at(ctx.next++);
    state.memory[cell] = answer.stored;
    return !answer.aborts;
  };
  std::vector<int> waits;
  // The limit keeps a program that never ends from hanging the test.
  for (int steps = 1; steps < 5000; ++steps) {
    const size_t indsBefore = context.next;
    const StepOutcome outcome = ExecuteStep(state, hooks);
    // An answer was used up, so this step was an IND. If that answer also aborts the program, the
    // same step is added again below as the end: the second case gives 3, 6, 8, 8.
    if (context.next != indsBefore) waits.push_back(steps);
    if (outcome != StepOutcome::Continue) {
      waits.push_back(steps);
      return waits;
    }
  }
  ADD_FAILURE() << c.name << " does not end";
  return waits;
}

// The screen without its title row, which differs between Run and Steprun.
ScreenSnapshot WithoutTitle() {
  ScreenSnapshot shot = Snapshot();
  for (ConsoleCell& cell : shot.cells[0]) cell = ConsoleCell{};
  return shot;
}

// For each program the waits are first counted without a screen. A Run and a Steprun then each
// leave one snapshot per wait, and the two series are compared pair by pair.
TEST(Run, ScreenAtEveryWaitIsWhatSteprunShows) {
  // Steprun draws everything after every instruction; a Run, which draws by frames, must show
  // the same screen at every IND prompt and at its end message.
  const SameAsSteprunCase cases[] = {
      {"a counting loop whose output scrolls",
       {{{0, 230}, {1, 531}, {2, 330}, {3, 930}, {4, 1106}, {5, 1000}, {6, 100}, {30, 9}, {31, 1}}},
       0,
       {}},
      {"cells written and then read by IND",
       {{{0, 240}, {1, 320}, {2, 820}, {3, 420}, {4, 321}, {5, 821}, {6, 921}, {7, 822}, {40, 5}}},
       0,
       {{"7\r", 7, false}, {"12345\r", 2345, false}, {"\x1b", 0, true}}},
      {"P passes 99 with the panel at its last page",
       {{{95, 250},
         {96, 451},
         {97, 370},
         {98, 970},
         {0, 871},
         {1, 271},
         {2, 100},
         {50, 100},
         {51, 23}},
        0,
        95},
       250,
       {{"-5\r", -5, false}}},
      {"IND on a full log, then division by zero",
       {{{0, 930},
         {1, 930},
         {2, 930},
         {3, 930},
         {4, 930},
         {5, 930},
         {6, 831},
         {7, 931},
         {8, 732},
         {30, 3}},
        50,
        0},
       0,
       {{"4\r", 4, false}}},
      {"a loop longer than a frame",
       {{{0, 230},
         {1, 431},
         {2, 330},
         {3, 230},
         {4, 532},
         {5, 1200},
         {6, 930},
         {7, 833},
         {8, 100},
         {31, 1},
         {32, 300}}},
       16,
       {{"9\r", 9, false}}},
  };
  for (const SameAsSteprunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> waits = StepsToEachWait(c);
    // Run has its waits found by the program itself and Steprun by this count, so both must agree
    // before the lists are indexed together.
    ASSERT_EQ(waits.size(), c.answers.size() + 1);
    std::vector<ScreenSnapshot> run, steprun;

    KeyScript runScript = WithProgram(c.program);
    runScript.Then([&c] { ScrollMemoryPanel(c.scroll); }).Type("r");
    for (const IndAnswer& answer : c.answers) {
      // The snapshot is taken before the answer is typed, so it shows the prompt as it first
      // appears.
      AtNextWait(runScript, [&run] { run.push_back(WithoutTitle()); }).Type(answer.keys);
    }
    AtNextWait(runScript, [&run] { run.push_back(WithoutTitle()); }).Esc();
    RunScript(runScript);

    KeyScript stepScript = WithProgram(c.program);
    stepScript.Then([&c] { ScrollMemoryPanel(c.scroll); }).Type("s");
    int executed = 0;
    for (size_t i = 0; i < waits.size(); ++i) {
      // Only the steps still lacking are taken. Waits at 3, 6, 8, 8 need 3, 3, 2 and 0 presses of
      // SPACE; an aborting IND and the end it causes share one step.
      for (; executed < waits[i]; ++executed) stepScript.Space();
      stepScript.Then([&steprun] { steprun.push_back(WithoutTitle()); });
      // The last wait is the end message, which has no answer; the ESC after the loop dismisses
      // it.
      if (i < c.answers.size()) stepScript.Type(c.answers[i].keys);
    }
    stepScript.Esc();
    RunScript(stepScript);

    ASSERT_EQ(run.size(), waits.size());
    ASSERT_EQ(steprun.size(), waits.size());
    for (size_t i = 0; i < waits.size(); ++i) {
      EXPECT_TRUE(SameScreen(steprun[i], run[i])) << "wait " << i + 1;
    }
  }
}

TEST(Run, AFastRunGivesTheTerminalAFrameEveryFewThousandInstructions) {
  // HOP 0 for a million polls of the keyboard that all find no key: one instruction each.
  constexpr int kPolls = 1 << 20;
  KeyScript script = WithProgram({{{0, 1000}}});
  // ESC brings the stop message and "x" dismisses it, so the script ends in the menu.
  script.Type("r").AfterPolls(kPolls).Esc().Type("x");
  const RunOutcome outcome = RunScript(script);
  // A frame is due every 1024 instructions; a batch that ran past its tick would skip them all.
  EXPECT_GE(outcome.ticks, kPolls / 1024 - 1);
  // 1048576 polls make 1024 frames, with one to spare either way for the ends of the run. The
  // upper bound catches frames drawn too often.
  EXPECT_LE(outcome.ticks, kPolls / 1024 + 1);
}

// Run at a set pace: every instruction is shown, then waits for its time with the keyboard
// watched. The scripted terminal's clock moves only by the waits that run out.
class PacedRun : public ::testing::Test {
 protected:
  // The speed outlives the test that sets it, so without this the tests that follow would run at
  // this one's pace.
  void TearDown() override { SetRunSpeed(kFastestRun); }
};

TEST_F(PacedRun, EveryInstructionIsShownAndWaitsItsTime) {
  // Four instructions a second give each a wait of 1000000 / 4 = 250000 microseconds.
  SetRunSpeed(4);
  // HENT 10, ADD 11, GEM 12, STOP
  KeyScript script = WithProgram({{{0, 210}, {1, 411}, {2, 312}, {3, 100}, {10, 5}, {11, 7}}});
  struct After {
    int p;
    const char* a;
    const char* cell12;
  };
  const After steps[] = {
      {1, "   0005 ", "   0000 "}, {2, "   0012 ", "   0000 "}, {3, "   0012 ", "   0012 "}};
  script.Type("r");
  for (const After& s : steps) {
    // One wait of the run for each instruction before the STOP, the screen up to date in it.
    script.Then([s] {
      EXPECT_TRUE(RowReads(33, 10, " 0" + std::to_string(s.p) + " "));
      EXPECT_TRUE(RowReads(29, 7, s.a));
      EXPECT_TRUE(RowReads(51, 18, s.cell12));
      EXPECT_EQ(MarkedCells(), std::vector<int>{s.p});
      EXPECT_TRUE(RowReads(38, 1, " RUN "));
      EXPECT_TRUE(RowReads(1, 24, kRunning));
    });
    // One poll without a key lets the current wait run out, and the next instruction is executed
    // before the next check.
    script.AfterPolls(1);
  }
  script.Then([] { EXPECT_TRUE(RowReads(1, 3, "Maskinkodeprogram afsluttet - Tryk på ESC ")); })
      .Esc()
      .Then([] { ExpectBackAtMenu(); });
  const RunOutcome outcome = RunScript(script);
  // Three waits for four instructions: the STOP ends the run and is not followed by a wait.
  EXPECT_EQ(outcome.waits, (std::vector<uint64_t>{250'000, 250'000, 250'000}));
}

TEST_F(PacedRun, SpacePausesAndEscStopsALoopThatNeverEnds) {
  SetRunSpeed(10);
  KeyScript script = WithProgram({{{0, 1000}}});  // HOP 0
  script.Type("r")
      .AfterPolls(2)
      .Space()
      .Then([] {
        EXPECT_TRUE(RowReads(34, 1, " RUN - PAUSE "));
        EXPECT_TRUE(RowReads(1, 24, kPaused));
      })
      .Space()
      .Then([] { EXPECT_TRUE(RowReads(38, 1, " RUN ")); })
      .AfterPolls(1)
      .Esc()
      .Then([] { EXPECT_TRUE(RowReads(1, 3, "Maskinkodeprogram afbrudt - Tryk på en tast ")); })
      .Type("x")
      .Then([] { ExpectBackAtMenu(); });
  const RunOutcome outcome = RunScript(script);
  // Two waits before the pause, one after it, each a tenth of a second.
  EXPECT_EQ(outcome.waits, (std::vector<uint64_t>(3, 100'000)));
}

TEST_F(PacedRun, InputIsTypedAsInAFastRun) {
  SetRunSpeed(2);
  // IND 50, UD 50, STOP
  KeyScript script = WithProgram({{{0, 850}, {1, 950}, {2, 100}}});
  // The first instruction is the IND, so the digits go to its prompt. The poll after them passes
  // the wait behind IND, so the check comes when UD has been executed as well.
  script.Type("r").Type("37").Enter().AfterPolls(1).Then([] {
    EXPECT_EQ(Machine.memory[50], 37);
    EXPECT_EQ(ProgramOutput.lines[1].substr(0, 4), ">>37");
    EXPECT_EQ(ProgramOutput.lines[2].substr(0, 2), "37");
  });
  script.AfterPolls(1)
      .Then([] { EXPECT_TRUE(RowReads(1, 3, "Maskinkodeprogram afsluttet - Tryk på ESC ")); })
      .Esc()
      .Then([] { ExpectBackAtMenu(); });
  RunScript(script);
}

TEST_F(PacedRun, APaceAboveTheFrameRateWaitsByFrames) {
  // A millisecond for each instruction is shorter than a frame, so the instructions of a frame are
  // run together and their time is waited for in one go.
  SetRunSpeed(1000);
  KeyScript script = WithProgram({{{0, 1000}}});  // HOP 0
  script.Type("r").AfterPolls(5000).Esc().Type("x");
  const RunOutcome outcome = RunScript(script);
  // With no waits at all, the loop below would check nothing.
  ASSERT_FALSE(outcome.waits.empty());
  uint64_t waited = 0;
  for (uint64_t wait : outcome.waits) {
    EXPECT_GE(wait, 16'000u);  // no frame for a single instruction's millisecond
    waited += wait;
  }
  // The pace holds: each instruction polls the keyboard once, and the run waited about a
  // millisecond for each.
  EXPECT_NEAR(static_cast<double>(waited), 5000 * 1000.0, 17'000.0);
}

TEST_F(PacedRun, TheFastestRunWaitsForNothing) {
  // No speed is set, so this relies on the fastest run being in force at the start, which TearDown
  // restores after the other tests.
  KeyScript script = WithProgram({{{0, 210}, {1, 411}, {2, 100}}});
  script.Type("r").Esc();
  EXPECT_TRUE(RunScript(script).waits.empty());
}

}  // namespace
}  // namespace kviro::test
