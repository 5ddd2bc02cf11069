// Every screen of the workbench in English beside the same screen in Danish: the frames of the
// panels and boxes stand in the same cells in the same colours, and no Danish word is left.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "core/texts.h"
#include "harness.h"
#include "platform/cp865.h"
#include "program_fixture.h"
#include "workbench/machine/run_engine.h"
#include "workbench/printing/listing.h"

namespace kviro::test {
namespace {

// A frame glyph: the sides, corners and joints of panels and boxes. The horizontal lines are left
// out, as a box's title stands in its top line.
bool IsFrameGlyph(uint8_t ch) {
  // The cells hold code page 865 numbers, so the codes are compared and not the UTF-8 glyphs
  // beside them. A new kind of corner or joint has to be added here, or its moves go unnoticed.
  switch (ch) {
    case 179:  // │
    case 186:  // ║
    case 187:  // ╗
    case 188:  // ╝
    case 191:  // ┐
    case 192:  // └
    case 200:  // ╚
    case 201:  // ╔
    case 202:  // ╩
    case 203:  // ╦
    case 217:  // ┘
    case 218:  // ┌
      return true;
    default:
      return false;
  }
}

// Words of the Danish screens that English never shows (the mnemonics stay in every language
// and are not here).
const char* const kDanishWords[] = {
    "æ",         "ø",           "å",          "Æ",          "Ø",        "Å",
    "Tryk",      "eller",       "ikke",       "Fejl",       "FEJL",     "findes",
    "filnavn",   "Filmaske",    "Maskinkode", "maskinkode", "retur",    "hovedmenu",
    "HOVEDMENU", "NULSTIL",     "Nulstil",    "Afslut",     "AFSLUT",   "Registre",
    "Lager",     "(j/n)",       "MELLEMRUM",  "Tilladt",    "fbryd",    "Instruktioner",
    "venter",    "Ingen",       "udfør",      "genoptag",   "MED 0",    "Ny dir",
    "slette",    "overskrives", "stoppet",    "Ønsker",     "brugbare", "tastes",
};

// One state of the program: how to reach it in each language, from the main menu.
struct State {
  const char* name;
  // Called by ScreenOf after the settings are reset and just before the run, so it may also change
  // settings, such as the printer target, that its state needs.
  std::function<KeyScript(bool english)> script;
  // Runs the script from the title page instead of the main menu; the default lets the other
  // entries leave it out.
  bool fromTitle = false;
};

// The keys, which differ between the languages where a menu picks by its own letters.
KeyScript Keys(bool english, const char* danish, const char* inEnglish) {
  // Clear Memory, for example, is "nl" in Danish and "cm" in English. Where both letters agree the
  // same keys are given twice.
  return KeyScript().Type(english ? inEnglish : danish);
}

// A program that asks for a number (IND 20), then stops.
KeyScript IndKeys(bool english, const char* after) {
  // Pairs of cell and value: 820 in cell 0, 100 in cell 1. The keys in after meet the waiting IND:
  // an empty text leaves it waiting, and "\x1b" is ESC, which gives it up.
  KeyScript script = WithProgram({{{0, 820}, {1, 100}}});
  (void)english;
  return script.Type("r").Type(after);
}

// A program that divides by 0 and writes the outcome (HENT 10, DIV 11, GEM 12, UD 12, STOP).
KeyScript DivisionKeys(bool) {
  // Cell 11, the divisor, is left out of the list and so has to be 0.
  KeyScript script = WithProgram({{{0, 210}, {1, 711}, {2, 312}, {3, 912}, {4, 100}, {10, 5}}});
  return script.Type("r");
}

class EnglishBesideDanish : public ScratchDirectoryTest {
 protected:
  void SetUp() override {
    // The base class goes first, so that the files are made once its directory is ready.
    ScratchDirectoryTest::SetUp();
    // PROG.KVR gives the lists an entry and Save a file to ask about. BAD.KVR exists but holds no
    // program, which leads to the unusable data message and not to file not found.
    MakeFile("PROG.KVR", ProgramText(1, 2, {3, 4}));
    MakeFile("BAD.KVR", "not a program\n");
  }
  void TearDown() override {
    // These settings outlast a run, so they are put back for the tests that follow, even when a
    // check here has failed.
    SetLanguage("da");
    SetPrinterTarget("");
    SetStepHistory(false);
    ScratchDirectoryTest::TearDown();
  }
  // The screen of a state in one language.
  ScreenSnapshot ScreenOf(const State& state, bool english) {
    // The settings come before state.script, since some scripts choose a printer target or turn
    // the step history on. Resetting them later would undo that choice, and leaving them out would
    // carry it into the next state.
    SetLanguage(english ? "en" : "da");
    SetPrinterTarget("");
    SetStepHistory(false);
    const KeyScript script = state.script(english);
    if (state.fromTitle) {
      RunScriptFromTitle(script);
    } else {
      RunScript(script);
    }
    const ScreenSnapshot shown = Snapshot();
    // Filled in both languages, despite its name. ScreenRow counts rows from 1, the snapshot's
    // cells from 0.
    english_text_.clear();
    for (int y = 1; y <= kScreenRows; ++y) english_text_ += ScreenRow(y) + "\n";
    return shown;
  }
  // The text of the screen ScreenOf took last, in either language; each call replaces it.
  std::string english_text_;
};

TEST_F(EnglishBesideDanish, FramesStayAndNoDanishWordIsLeft) {
  // A state is the screen on which its script runs out, so questions and prompts are left
  // unanswered on purpose. Lambdas that ignore their argument use the same keys in both languages.
  const State states[] = {
      {"title page", [](bool) { return KeyScript(); }, true},
      {"main menu", [](bool) { return KeyScript(); }},
      {"help panel", [](bool) { return KeyScript().Ext(kScanF1); }},
      {"Edit", [](bool e) { return Keys(e, "e", "e"); }},
      {"Edit with the help panel", [](bool e) { return Keys(e, "e", "e").Ext(kScanF1); }},
      {"Edit, number out of range", [](bool e) { return Keys(e, "e", "e").Type("99999").Enter(); }},
      {"Edit, P out of range", [](bool e) { return Keys(e, "ep", "ep").Type("-5").Enter(); }},
      {"Edit, not a number", [](bool e) { return Keys(e, "e", "e").Type("-").Enter(); }},
      {"Run, IND waits", [](bool e) { return IndKeys(e, ""); }},
      {"Run, IND wrong key", [](bool e) { return IndKeys(e, "x"); }},
      {"Run, IND given up", [](bool e) { return IndKeys(e, "\x1b"); }},
      {"Run, IND with the help panel", [](bool e) { return IndKeys(e, "").Ext(kScanF1); }},
      {"Run, division by 0", DivisionKeys},
      {"Run, paused",
       [](bool) {
         // Space is held back for 3000 polls, so that it meets a program already running and
         // pauses it.
         return WithProgram({{{0, 1000}}}).Type("r").AfterPolls(3000).Space();
       }},
      {"Run, stopped",
       [](bool) {
         return WithProgram({{{0, 1000}}}).Type("r").AfterPolls(3000).Esc();
       }},
      {"Steprun, start", [](bool e) { return Keys(e, "s", "s"); }},
      {"Steprun, a step", [](bool e) { return Keys(e, "s", "s").Space(); }},
      {"Steprun, a step back at the end",
       [](bool) {
         // Set here because ScreenOf has just switched it off. Two steps carry out both
         // instructions, and Backspace then goes back from the end.
         SetStepHistory(true);
         return WithProgram({{{0, 210}, {1, 100}}}).Type("s").Space().Space().Key(kKeyBackspace);
       }},
      {"Steprun, IND given up",
       [](bool) {
         return WithProgram({{{0, 820}, {1, 100}}}).Type("s").Space().Esc();
       }},
      {"Clear menu", [](bool e) { return Keys(e, "n", "c"); }},
      {"Clear Memory question", [](bool e) { return Keys(e, "nl", "cm"); }},
      {"Clear All question", [](bool e) { return Keys(e, "na", "ca"); }},
      {"File menu", [](bool e) { return Keys(e, "f", "f"); }},
      {"Load prompt", [](bool e) { return Keys(e, "fl", "fl"); }},
      {"Load list", [](bool e) { return Keys(e, "fl", "fl").Enter(); }},
      {"Load, no files", [](bool e) { return Keys(e, "fl", "fl").Type("*.QQQ").Enter(); }},
      {"Load, file not found", [](bool e) { return Keys(e, "fl", "fl").Type("nope").Enter(); }},
      {"Load, path not found",
       [](bool e) { return Keys(e, "fl", "fl").Type("nowhere/prog").Enter(); }},
      {"Load, unusable data", [](bool e) { return Keys(e, "fl", "fl").Type("bad").Enter(); }},
      {"Save prompt", [](bool e) { return Keys(e, "fs", "fs"); }},
      {"Save, overwrite question", [](bool e) { return Keys(e, "fs", "fs").Type("prog").Enter(); }},
      {"Save, cannot write",
       [](bool e) { return Keys(e, "fs", "fs").Type("nowhere/prog").Enter(); }},
      {"Dir prompt", [](bool e) { return Keys(e, "fd", "fd"); }},
      {"Dir list", [](bool e) { return Keys(e, "fd", "fd").Enter(); }},
      {"Dir, no files", [](bool e) { return Keys(e, "fd", "fd").Type("*.QQQ").Enter(); }},
      {"ChangeDir prompt", [](bool e) { return Keys(e, "fc", "fc"); }},
      {"ChangeDir, no such directory",
       [](bool e) { return Keys(e, "fc", "fc").Type("nowhere").Enter(); }},
      {"Print, printer not ready",
       [](bool) {
         // On Linux each write to /dev/full fails as if the disk were full, which brings up the
         // printer message without a printer.
         SetPrinterTarget("/dev/full");
         return KeyScript().Type("p");
       }},
      {"Print, stop question",
       [](bool) {
         SetPrinterTarget("OUT.PRN");
         return KeyScript().Type("p").Esc();
       }},
      {"Quit question", [](bool) { return KeyScript().Esc(); }},
      {"Quit question over the help panel", [](bool) { return KeyScript().Ext(kScanF1).Esc(); }},
  };
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    const ScreenSnapshot danish = ScreenOf(state, false);
    // Copied now, because the next call of ScreenOf overwrites english_text_.
    const std::string danishText = english_text_;
    const ScreenSnapshot english = ScreenOf(state, true);
    // Guards the checks below: if the language switch had no effect, both screens would be the
    // same and the frames would agree for nothing.
    EXPECT_NE(danishText, english_text_) << state.name << ": the same screen in both languages";
    // Collected in a flag, so that a moved box gives one report with both screens and not one for
    // each cell.
    bool framesAgree = true;
    for (int y = 0; y < kScreenRows; ++y) {
      for (int x = 0; x < kScreenColumns; ++x) {
        const ConsoleCell& d = danish.cells[y][x];
        const ConsoleCell& e = english.cells[y][x];
        // Either side counts. If a side line stands at column 10 in Danish and 11 in English, both
        // cells differ; looking only at the Danish glyphs would miss a frame that English adds.
        if ((IsFrameGlyph(d.ch) || IsFrameGlyph(e.ch)) && !(d == e)) framesAgree = false;
      }
    }
    EXPECT_TRUE(framesAgree) << state.name << ": a frame moved or changed colour\n"
                             << "Danish:\n"
                             << danishText << "English:\n"
                             << english_text_;
    for (const char* word : kDanishWords) {
      // A plain search for part of the text that minds upper and lower case, which is why some
      // words are listed in several spellings. A word that is also part of an English one would
      // fail here wrongly.
      EXPECT_EQ(english_text_.find(word), std::string::npos)
          << state.name << ": the English screen shows \"" << word << "\"\n"
          << english_text_;
    }
  }
}

}  // namespace
}  // namespace kviro::test
