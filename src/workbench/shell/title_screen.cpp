#include "workbench/shell/title_screen.h"

#include <string>

#include "core/texts.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "platform/keys.h"
#include "workbench/host/host_services.h"
#include "workbench/screen/keyboard.h"
#include "workbench/shell/title_glyphs.h"

namespace kviro {

namespace {

constexpr int kBlue = 1, kBlack = 0, kLightGrey = 7, kLightCyan = 11;

constexpr char kFull = '\xDB';   // █
constexpr char kUpper = '\xDF';  // ▀
constexpr char kLower = '\xDC';  // ▄

// One row of a block letter: where it starts and what it shows.
struct LetterRow {
  int column, row;
  std::string text;
};

// The block letters of "KVIRO" in rows 4..6, columns 23..49, letter by letter.
const LetterRow kNameLetters[] = {
    // K: a stem with two diagonal arms meeting it in the middle row.
    {23, 4, {kFull, kTitleLowerRight, kTitleUpperLeft}},
    {23, 5, {kFull, kTitleJoint}},
    {23, 6, {kFull, kTitleUpperRight, kTitleLowerLeft}},
    // V: two diagonal strokes meeting in a point.
    {28, 4, {kTitleUpperRight, kTitleLowerLeft, ' ', ' ', kTitleLowerRight, kTitleUpperLeft}},
    {29, 5, {kTitleUpperRight, kTitleLowerLeft, kTitleLowerRight, kTitleUpperLeft}},
    {30, 6, {kTitleUpperRight, kTitleUpperLeft}},
    // I
    {36, 4, {kFull}},
    {36, 5, {kFull}},
    {36, 6, {kFull}},
    // R: a stem, a rounded bowl and a diagonal leg.
    {39, 4, {kFull, kUpper, kUpper, kTitleCornerTopRight}},
    {39, 5, {kFull, kLower, kLower, kTitleCornerBottomRight}},
    {39, 6, {kFull, ' ', kTitleUpperRight, kTitleLowerLeft}},
    // O: a ring with rounded corners.
    {45, 4, {kTitleCornerTopLeft, kUpper, kUpper, kUpper, kTitleCornerTopRight}},
    {45, 5, {kFull, ' ', ' ', ' ', kFull}},
    {45, 6, {kTitleCornerBottomLeft, kLower, kLower, kLower, kTitleCornerBottomRight}},
};

}  // namespace

void ShowTitleScreen() {
  ConsoleSetBackground(kBlue);

  // The save area, with what a terminal shows for each code.
  GlyphPattern saved[kTitleGlyphCount];
  char32_t savedStandIns[kTitleGlyphCount];
  for (int k = 0; k < kTitleGlyphCount; ++k) {
    saved[k] = ReadGlyph(kTitleGlyphFirst + k);
    savedStandIns[k] = Console.glyphStandIn[kTitleGlyphFirst + k];
  }
  const GlyphPattern* set = QueryDisplayKind() >= 2 ? TitleGlyphs.A : TitleGlyphs.B;
  for (int k = 0; k < kTitleGlyphCount; ++k)
    WriteGlyph(kTitleGlyphFirst + k, set[k], TitleGlyphStandIns[k]);

  ConsoleWindow(1, 1, kScreenColumns, kScreenRows);
  ConsoleClear();

  ConsoleSetForeground(kLightCyan);
  for (const LetterRow& letter : kNameLetters) {
    ConsoleGotoXY(letter.column, letter.row);
    ConsoleWrite(letter.text);
  }
  // Two line ends after the last letter row bring the cursor to row 8.
  ConsoleNewLine();
  ConsoleNewLine();
  ConsoleWrite(std::string(21, ' ') + Cp(Tr("D E C I M A L    M A S K I N E")));
  ConsoleNewLine();

  // The emblem: 4 tiles a row, 6 rows, in the top right corner.
  ConsoleSetForeground(kLightGrey);
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 4; ++c) {
      ConsoleGotoXY(70 + c, 3 + r);
      ConsoleWriteChar(static_cast<uint8_t>(kTitleEmblemFirst + 4 * r + c));
    }
  }

  ConsoleSetForeground(kLightCyan);
  // The prompt ends in column 78, whatever its length.
  const std::string prompt = Cp(Tr("TRYK PÅ EN TAST"));
  ConsoleGotoXY(79 - static_cast<int>(prompt.size()), 24);
  ConsoleWrite(prompt);

  // The whole key, an extended one too, so that nothing of it reaches the menu loop.
  ReadWholeKey();

  ConsoleSetBackground(kBlack);
  ConsoleClear();
  for (int k = 0; k < kTitleGlyphCount; ++k)
    WriteGlyph(kTitleGlyphFirst + k, saved[k], savedStandIns[k]);
}

}  // namespace kviro
