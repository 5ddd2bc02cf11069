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

void SetColours(int fg, int bg);
void SetColours(ColourPair pair);
void SetAndRememberColours(int fg, int bg);
void SetAndRememberColours(ColourPair pair);
void RestoreColours();
void HighlightOn();
void HighlightOff();

// The colours currently set on the console.
ColourPair CurrentColours();

void Beep();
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

void WriteAt(int column, int row, std::string_view text);
void WriteNumberAt(int column, int row, int value, int width);
void WriteRightAligned(int row, std::string_view text);

void ShowTitle(std::string_view text);
void ShowStatus(std::string_view text);
void RedrawStatus();
void ClearStatus();
void ShowInfoMessage(std::string_view text);
void ShowInfoLine();
void ClearMenuBar();
void DrawWorkbenchFrame();

// The frame lines of rows 5 and 22 with their junctions and the separator of rows 6..21.
void DrawFrameLines();

// The title bar of row 1 outside the title field.
void DrawTitleBar();

}  // namespace kviro
