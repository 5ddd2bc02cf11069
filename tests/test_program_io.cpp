// A running program's input (IND) and output (UD) through the "Skærm:" panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/machine_state.h"
#include "harness.h"
#include "in_english.h"
#include "workbench/machine/program_io.h"
#include "workbench/screen/help_panel.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"

namespace kviro::test {
namespace {

using namespace std::string_literals;

// At the main menu: cell 0 holds IND 20, then the given word; cell 20 holds 1234 to show that
// IND clears it first.
KeyScript IndProgram(int second = 100) {
  KeyScript script;
  // Captures `second` by value because the lambda runs when the script is played, after this
  // function has returned; a reference to the parameter would dangle by then.
  script.Then([second] {
    Machine.memory[0] = 820;
    Machine.memory[1] = static_cast<int16_t>(second);
    Machine.memory[20] = 1234;
    // The cells were assigned directly in memory, so each changed one is redrawn before the
    // program starts.
    RedrawItem(0);
    RedrawItem(1);
    RedrawItem(20);
  });
  return script;
}

// Holds the next check back until the program waits for a key (not at a running program's
// polls, which come before the screen is brought up to date).
KeyScript& AtNextWait(KeyScript& script, std::function<void()> check) {
  // The poll count is far beyond what a test's short program uses up, so the wait for a key is
  // what lets the check through.
  return script.AfterPolls(1 << 30).Then(std::move(check));
}

// Key bytes, with a zero byte starting an extended key as on the keyboard.
void TypeBytes(KeyScript& script, const std::string& bytes) {
  // The cast keeps bytes above 127 from turning negative on platforms where char is signed.
  for (char c : bytes) script.Key(static_cast<uint8_t>(c));
}

TEST(Ind, EntriesAndWhatTheyStore) {
  struct Case {
    std::string keys;
    int16_t cell;
    const char* line;  // the output line, 14 characters
    bool aborted;
    uint64_t bells;
  };
  // Numbers keep their last four digits: 99999 stores 9999 and 12345 stores 2345, though the
  // output line shows all that was typed. A lone minus or a doubled sign is accepted and stores 0.
  // Enter as the very first key only rings the bell, but 7, backspace, Enter ends the program as
  // aborted. The last row needs std::string literals, since a plain one would be cut at its first
  // zero byte; its five refused keys are Enter, space, backspace and two extended keys.
  const Case cases[] = {
      {"7\r", 7, ">>7           ", false, 0},
      {"+7\r", 7, ">>7           ", false, 0},
      {"007\r", 7, ">>7           ", false, 0},
      {"-42\r", -42, ">>-42         ", false, 0},
      {"99999\r", 9999, ">>99999       ", false, 0},
      {"12345\r", 2345, ">>12345       ", false, 0},
      {"-\r", 0, ">>-           ", false, 0},
      {"+-5\r", 0, ">>+-5         ", false, 0},
      {"\x1b", 0, ">>            ", true, 0},
      {"5\x1b", 0, ">>5           ", true, 0},
      {"7\b\r", 0, ">>            ", true, 0},
      {"\r \b\0H"s + "\0Q"s + "5\r", 5, ">>5           ", false, 5},
  };
  for (const Case& c : cases) {
    KeyScript script = IndProgram();
    script.Type("r");
    TypeBytes(script, c.keys);
    AtNextWait(script, [&c] {
      SCOPED_TRACE("keys " + c.keys);
      EXPECT_EQ(Machine.memory[20], c.cell);
      // The line fills columns 28 to 41, and the blank added here checks column 42 just after it.
      // The two colour checks below take the first and last column of the field.
      EXPECT_TRUE(RowReads(28, 15, std::string(c.line) + " "));
      EXPECT_EQ(CellColour(28, 15), "7/2");
      EXPECT_EQ(CellColour(41, 15), "7/2");
      // The input line takes entry 1 of the output log, also when the input is aborted, so the
      // next free entry is 2.
      EXPECT_EQ(ProgramOutput.next, 2);
      EXPECT_TRUE(RowReads(69, 10, FormatCellValue(c.cell).insert(0, "  ") + " "));
      EXPECT_TRUE(RowReads(1, 3,
                           c.aborted ? "Maskinkodeprogram afbrudt - Tryk på ESC"
                                     : "Maskinkodeprogram afsluttet - Tryk på ESC"));
      // P has moved past IND before the number is read. An abort therefore leaves it at 1, while a
      // finished run has also executed the STOP in cell 1 and leaves it at 2.
      EXPECT_EQ(Machine.P, c.aborted ? 1 : 2);
      EXPECT_EQ(Console.bellCount, c.bells);
      EXPECT_EQ(FirstVisibleCell, 0);  // the scroll keys do nothing at the prompt
      EXPECT_FALSE(Console.cursorVisible);
      EXPECT_TRUE(RowReads(1, 4, std::string(80, ' ')));
    });
    RunScript(script);
  }
}

TEST(Ind, PromptShowsTheWaitingTextAndAWrongKeyGetsItsMessage) {
  KeyScript script = IndProgram();
  script.Type("r")
      .Then([] {
        EXPECT_TRUE(RowReads(1, 4, "Maskinkoden IND venter på tal (se skærm)"));
        EXPECT_EQ(CellColour(1, 4), "7/0");
        EXPECT_TRUE(RowReads(28, 15, ">>"));
        EXPECT_EQ(CellColour(28, 15), "7/2");
        EXPECT_TRUE(Console.cursorVisible);
        EXPECT_EQ(Console.cursorX, 30);
        EXPECT_EQ(Console.cursorY, 15);
        EXPECT_TRUE(RowReads(1, 24, std::string(80, ' ')));
        // The 1234 placed in the cell is gone before any digit is typed, so an aborted input
        // leaves 0 and not the old value.
        EXPECT_EQ(Machine.memory[20], 0);
        EXPECT_TRUE(RowReads(33, 10, " 01 "));  // P advanced before the input
        EXPECT_TRUE(RowReads(46, 6, "  0:"));   // Run places its marker after the first step
      })
      .Type("x")
      .Then([] {
        EXPECT_TRUE(RowReads(
            1, 4, "Maskinkoden IND kan kun læse helt tal -9999..9999  - Tryk på en tast "));
        EXPECT_EQ(CellColour(1, 4), "7/0");
        // The text proper ends in column 49 and two blanks follow; the inverse colours already
        // cover the second blank, in column 51, ahead of the dash.
        EXPECT_EQ(CellColour(51, 4), "0/7");
        EXPECT_EQ(Console.bellCount, 1u);
        EXPECT_FALSE(Console.cursorVisible);
      })
      .Esc()  // only ends the key prompt
      .Then([] {
        // Dismissing the message blanks the row and does not bring the waiting text back. The
        // input itself is still open, with the cursor just after the >> as before.
        EXPECT_TRUE(RowReads(1, 4, std::string(80, ' ')));
        EXPECT_TRUE(Console.cursorVisible);
        EXPECT_EQ(Console.cursorX, 30);
        EXPECT_EQ(Console.cursorY, 15);
      })
      .Type("8")
      .Then([] { EXPECT_TRUE(RowReads(28, 15, ">>8")); })
      .Enter();
  AtNextWait(script, [] {
    EXPECT_EQ(Machine.memory[20], 8);
    EXPECT_TRUE(RowReads(1, 3, "Maskinkodeprogram afsluttet - "));
  });
  RunScript(script);
}

TEST(Ind, F1TogglesHelpAndLeavesTheCursorAtTheInput) {
  KeyScript script = IndProgram();
  script.Type("r")
      .Ext(kScanF1)
      .Then([] {
        EXPECT_TRUE(HelpShown);
        EXPECT_TRUE(RowReads(3, 6, "┌──Instruktioner──┐"));
        EXPECT_EQ(Console.cursorX, 30);
        EXPECT_EQ(Console.cursorY, 15);
        // F1 is handled without ringing, unlike the extended keys refused in the table of entries,
        // and the 3 typed next still reaches the input.
        EXPECT_EQ(Console.bellCount, 0u);
      })
      .Type("3")
      .Enter();
  AtNextWait(script, [] { EXPECT_EQ(Machine.memory[20], 3); });
  RunScript(script);
}

TEST(Ind, FullLogScrollsBeforeTheInputRow) {
  // Six outputs of cell 30 (value 6), then IND 20, then STOP.
  KeyScript script;
  script.Then([] {
    for (int i = 0; i < 6; ++i) Machine.memory[i] = 930;
    Machine.memory[6] = 820;
    Machine.memory[7] = 100;
    Machine.memory[30] = 6;
  });
  // This wait is the IND prompt, not the end of the program. The six outputs have filled rows 15
  // to 20, so the log moves up one row to free row 20, leaving five sixes above the prompt.
  AtNextWait(script.Type("r"), [] {
    EXPECT_EQ(Console.cursorY, 20);
    EXPECT_TRUE(RowReads(28, 20, ">>             "));
    for (int y = 15; y <= 19; ++y) EXPECT_TRUE(RowReads(28, y, "6              "));
  });
  script.Type("-9").Enter();
  AtNextWait(script, [] {
    EXPECT_TRUE(RowReads(28, 20, ">>-9           "));
    EXPECT_EQ(ProgramOutput.lines[6], ">>-9          ");
    // Entries count from 1, so 7 means that all six are taken and the next line has to scroll
    // first.
    EXPECT_EQ(ProgramOutput.next, 7);
  });
  RunScript(script);
}

TEST(Ind, SteprunStatusComesBackAfterTheInput) {
  // Cell 1 gets 0 in place of STOP; it is never executed, because the check comes after the first
  // order and ESC then stops the stepping.
  KeyScript script = IndProgram(0);
  script.Type("s").Space().Type("4").Enter().Then([] {
    EXPECT_TRUE(RowReads(
        1, 24, "MELLEMRUM: udfør næste ordre                         ESC: stop maskinkodeprogram"));
    EXPECT_EQ(Machine.memory[20], 4);
    EXPECT_TRUE(RowReads(46, 7, "  1>"));
    // The input draws in colours of its own, so the remembered ones must be the work area's again
    // when stepping goes on.
    EXPECT_EQ(RememberedColours, CurrentPalette.WorkArea);
  });
  script.Esc();
  RunScript(script);
}

TEST(Ud, ValuesAreWrittenPaddedToFourteenColumns) {
  struct Case {
    int16_t value;
    const char* line;
  };
  const Case cases[] = {{-45, "-45           "},
                        {0, "0             "},
                        {9999, "9999          "},
                        {kDivisionByZeroValue, "DIVISION MED 0"}};
  for (const Case& c : cases) {
    // Starting afresh for each value puts its output in entry 1 and row 15 every time; without
    // this the later values would land further down.
    StartWorkbench(KeyScript());
    SetAndRememberColours(CurrentPalette.WorkArea);
    WriteOutputValue(c.value);
    EXPECT_EQ(ProgramOutput.lines[1], c.line);
    EXPECT_TRUE(RowReads(28, 15, std::string(c.line) + " "));
    EXPECT_EQ(CellColour(28, 15), "7/2");
    // The value is drawn in 7/2, but the caller's colours, set just before the call, must be in
    // force again afterwards.
    EXPECT_EQ(CurrentColours(), CurrentPalette.WorkArea);
  }
}

TEST(Ind, PromptMessagesAndEndInEnglish) {
  // A named local lasts until the end of the test and so covers RunScript; an unnamed temporary
  // would be destroyed at the end of this statement.
  const InEnglish english;
  KeyScript script = IndProgram();
  script.Type("r")
      .Then([] { EXPECT_TRUE(RowReads(1, 4, "IND is waiting for a number (see screen)")); })
      .Type("x")
      .Then([] {
        // The message takes 61 columns with its closing blank, and the 19 blanks added here check
        // the rest of the 80-column row.
        EXPECT_TRUE(RowReads(1, 4,
                             "IND can only read whole numbers -9999..9999  - Press any key " +
                                 std::string(19, ' ')));
        EXPECT_EQ(CellColour(45, 4), "0/7");
      })
      .Esc()
      .Type("8")
      .Enter();
  AtNextWait(script, [] {
    EXPECT_EQ(Machine.memory[20], 8);
    EXPECT_TRUE(RowReads(1, 3, "Program ended - Press ESC "));
  });
  RunScript(script);
}

TEST(Ind, EscInEnglishEndsWithTheAbortedMessage) {
  const InEnglish english;
  KeyScript script = IndProgram();
  script.Type("r").Esc();
  AtNextWait(script, [] {
    EXPECT_TRUE(RowReads(1, 3, "Program aborted - Press ESC "));
    // Here the inverse part starts at the P of Press in column 19, so the dash and the blank after
    // it keep the normal colours, unlike in the wrong-key message.
    EXPECT_EQ(CellColour(18, 3), "7/0");
    EXPECT_EQ(CellColour(19, 3), "0/7");
    EXPECT_EQ(Machine.P, 1);
  });
  RunScript(script);
}

TEST(Ud, DivisionByZeroInEnglish) {
  const InEnglish english;
  StartWorkbench(KeyScript());
  SetAndRememberColours(CurrentPalette.WorkArea);
  WriteOutputValue(kDivisionByZeroValue);
  // The English text is one character shorter than the field, so this checks one padding blank and
  // the column after the field.
  EXPECT_TRUE(RowReads(28, 15, "DIVISION BY 0  "));
  EXPECT_EQ(CellColour(41, 15), "7/2");
}

TEST(Ind, StoresIntoTheStateItIsGiven) {
  // A machine of its own, not the program's one: the number goes there and nowhere else.
  StartWorkbench(KeyScript().Type("42").Enter());
  MachineState own;
  // Different non-zero values in the two machines make it visible if the wrong cell is cleared or
  // overwritten.
  own.memory[20] = 5;
  Machine.memory[20] = 77;
  EXPECT_TRUE(ReadInputValue(own, 20));
  EXPECT_EQ(own.memory[20], 42);
  EXPECT_EQ(Machine.memory[20], 77);
}

TEST(OutputLog, AppendScrollsAFullLogAndKeepsTheNewestSix) {
  OutputLog log;
  for (int i = 1; i <= 8; ++i) {
    const int line = AppendOutputLine(log, PadOutputLine(std::to_string(i)));
    // The returned entry is 1 to 6 for the first six lines and stays at 6 for the seventh and
    // eighth, which each push out the oldest.
    EXPECT_EQ(line, std::min(i, kOutputLines)) << i;
  }
  EXPECT_EQ(log.next, 7);
  // Eight lines into six entries leaves 3 to 8, so entry i holds i + 2.
  for (int i = 1; i <= kOutputLines; ++i)
    EXPECT_EQ(log.lines[i], PadOutputLine(std::to_string(i + 2)));
  // Scrolling by itself drops the 3, moves 4 to the top and leaves a blank last entry, which
  // becomes the next one to fill.
  ScrollOutputLog(log);
  EXPECT_EQ(log.next, 6);
  EXPECT_EQ(log.lines[1], PadOutputLine("4"));
  EXPECT_EQ(log.lines[6], std::string(kOutputLineWidth, ' '));
}

}  // namespace
}  // namespace kviro::test
