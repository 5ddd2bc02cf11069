// The workbench's skeleton and the small screen services every command uses: palette, the
// remembered colour pair, title, information and status lines, frame lines, cursor and bell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kviro {

struct ColourPair {
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const ColourPair&) const = default;
};

struct Palette {
  ColourPair Normal, WorkArea, TitleBar, HelpBox, DialogBox, ListBox, InputField, AlertBox,
      OutputPanel, OutputBorder, PathText;
};

extern Palette CurrentPalette;
extern ColourPair RememberedColours;
extern std::string CurrentTitle;      // the title last drawn in row 1
extern std::string StatusText;        // the status line last set
extern std::string CurrentDirectory;  // absolute path of the current directory
extern std::string StartDirectory;    // the current directory at start-up

// Code page 865 frame characters.
constexpr char kDoubleHorizontal = '\xCD';   // ═
constexpr char kDoubleTeeDown = '\xCB';      // ╦
constexpr char kDoubleTeeUp = '\xCA';        // ╩
constexpr char kDoubleVertical = '\xBA';     // ║
constexpr char kSingleHorizontal = '\xC4';   // ─
constexpr char kSingleVertical = '\xB3';     // │
constexpr char kSingleTopLeft = '\xDA';      // ┌
constexpr char kSingleTopRight = '\xBF';     // ┐
constexpr char kSingleBottomLeft = '\xC0';   // └
constexpr char kSingleBottomRight = '\xD9';  // ┘

// Fills the palette from the display kind: 0 and 2 colour, everything else monochrome.
void SetupPalette(uint8_t displayKind);

// Sets the current colours; the remembered pair stays.
void SetColours(int fg, int bg);
void SetColours(ColourPair pair);

// Sets the current colours and remembers them as the pair RestoreColours puts back.
void SetAndRememberColours(int fg, int bg);
void SetAndRememberColours(ColourPair pair);

// Puts the remembered pair back as the current colours.
void RestoreColours();

// The remembered pair reversed (HighlightOn) and back again (HighlightOff).
void HighlightOn();
void HighlightOff();

// The colours currently set on the console.
ColourPair CurrentColours();

// Sounds the console bell.
void Beep();

// Hides the text cursor, or shows it as a block over the whole cell.
void HideCursor();
void ShowCursor();

// Makes the whole screen the output window again.
void FullScreen();

// Makes columns x1..x2, rows y1..y2 the output window.
void SetWindow(int x1, int y1, int x2, int y2);

// Clears the output window in the current background.
void ClearWindow();

// Moves the cursor to (column, row) of the output window.
void GotoXY(int column, int row);

// Writes code page 865 text at the cursor in the current colours.
void WriteText(std::string_view text);

// Writes a text at (column, row) in the current colours.
void WriteAt(int column, int row, std::string_view text);

// Writes a number right-aligned in a field of the width at (column, row), wider if need be.
void WriteNumberAt(int column, int row, int value, int width);

// Writes a text so that it ends in column 80 of the row.
void WriteRightAligned(int row, std::string_view text);

// Shows a title centred in columns 21..60 of row 1, unless it is the title already shown.
void ShowTitle(std::string_view text);

// Keeps a status text and draws it on row 24 as a light grey bar.
void ShowStatus(std::string_view text);

// Draws row 24 again with the status text kept.
void RedrawStatus();

// Blanks row 24; the status text is kept.
void ClearStatus();

// Blanks row 4 and writes a message from column 1 in reversed Normal colours.
void ShowInfoMessage(std::string_view text);

// Row 4 at rest: blank in Normal colours, with the path given (the FILE menu's directory and file
// name; empty in the other menus) from column 1 in PathText colours.
void ShowInfoLine(std::string_view path);

// Blanks the menu bar of row 3 and the title.
void ClearMenuBar();

// The frame lines of rows 5 and 22 with their junctions and the separator of rows 6..21.
void DrawFrameLines();

// The title bar of row 1 outside the title field.
void DrawTitleBar();

}  // namespace kviro
