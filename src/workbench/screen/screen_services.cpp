/*
 * Gives the workbench its drawing calls on top of the console, and keeps the colours, title and
 * status text that outlast one call. SetColours changes only the console, so a routine can borrow
 * colours and hand back the remembered pair with RestoreColours. DrawTitleBar and DrawFrameLines
 * instead leave their own pair remembered. Positions count from the output window, so the routines
 * for fixed screen rows need the full screen as the window.
 */
#include "workbench/screen/screen_services.h"

#include <algorithm>

#include "core/texts.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "workbench/host/host_services.h"

namespace kviro {

Palette CurrentPalette;
ColourPair RememberedColours{7, 0};
std::string CurrentTitle;
std::string StatusText;
std::string CurrentDirectory;
std::string StartDirectory;

namespace {
constexpr ColourPair kTitleText{15, 0};  // the title itself, on every display
constexpr int kTitleFieldStart = 21;     // columns 21..60 of row 1
}  // namespace

// Only fills in the pairs and draws nothing, so it must run before the first drawing that takes
// colours from CurrentPalette.
void SetupPalette(uint8_t displayKind) {
  Palette& p = CurrentPalette;
  if (displayKind == 0 || displayKind == 2) {
    p.Normal = {7, 0};
    p.WorkArea = {7, 1};
    p.TitleBar = {7, 4};
    p.HelpBox = {0, 7};
    p.DialogBox = {0, 7};
    p.ListBox = {0, 7};
    p.InputField = {15, 0};
    p.AlertBox = {4, 7};
    p.OutputPanel = {7, 2};
    p.OutputBorder = {0, 6};
    p.PathText = {2, 0};
  } else {
    p.Normal = {7, 0};
    p.WorkArea = {7, 0};
    p.TitleBar = {0, 7};
    p.HelpBox = {0, 7};
    p.DialogBox = {0, 7};
    p.ListBox = {0, 7};
    p.InputField = {7, 0};
    p.AlertBox = {0, 7};
    p.OutputPanel = {7, 0};
    p.OutputBorder = {0, 7};
    p.PathText = {15, 0};  // bright on black, to stand out from the blank row
  }
}

void SetColours(int fg, int bg) {
  ConsoleSetColours(fg, bg);
}
void SetColours(ColourPair pair) {
  ConsoleSetColours(pair.fg, pair.bg);
}

void SetAndRememberColours(int fg, int bg) {
  ConsoleSetColours(fg, bg);
  // The masks keep the foreground in 0..15 and the background in 0..7, so a background of 12 is
  // remembered as 4.
  RememberedColours = ColourPair{static_cast<uint8_t>(fg & 15), static_cast<uint8_t>(bg & 7)};
}
void SetAndRememberColours(ColourPair pair) {
  SetAndRememberColours(pair.fg, pair.bg);
}

void RestoreColours() {
  SetColours(RememberedColours);
}

// Swaps the remembered pair on the console only: {7, 1} shows as 1 on 7. As the pair itself stays,
// a second call does not turn the highlight off.
void HighlightOn() {
  ConsoleSetColours(RememberedColours.bg, RememberedColours.fg);
}
void HighlightOff() {
  RestoreColours();
}

ColourPair CurrentColours() {
  return ColourPair{Console.fg, Console.bg};
}

void Beep() {
  ConsoleWriteChar(7);
}
void HideCursor() {
  HostHideCursor();
}
void ShowCursor() {
  HostShowCursor();
}

void FullScreen() {
  ConsoleWindow(1, 1, kScreenColumns, kScreenRows);
}
void SetWindow(int x1, int y1, int x2, int y2) {
  ConsoleWindow(x1, y1, x2, y2);
}
void ClearWindow() {
  ConsoleClear();
}
void GotoXY(int column, int row) {
  ConsoleGotoXY(column, row);
}
void WriteText(std::string_view text) {
  ConsoleWrite(text);
}

void WriteAt(int column, int row, std::string_view text) {
  ConsoleGotoXY(column, row);
  // The cut is at 80 characters whatever the column, so a text that starts further right must be
  // short enough to fit.
  ConsoleWrite(text.substr(0, 80));
}

void WriteNumberAt(int column, int row, int value, int width) {
  std::string digits = std::to_string(value);
  // In width 3, 7 becomes two blanks and a 7, while 1234 stays four wide. The test also keeps the
  // unsigned subtraction from wrapping.
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
  ConsoleGotoXY(column, row);
  ConsoleWrite(digits);
}

void WriteRightAligned(int row, std::string_view text) {
  text = text.substr(0, 80);
  // Seven characters start at column 74 and end in 80; the cut above keeps the start at column 1
  // or later.
  WriteAt(81 - static_cast<int>(text.size()), row, text);
}

void ShowTitle(std::string_view text) {
  text = text.substr(0, 80);
  // A title equal to the one kept is not drawn again, even if row 1 has been overwritten since.
  if (text == CurrentTitle) return;
  CurrentTitle = std::string(text);
  std::string shown = text.empty() ? std::string() : " " + std::string(text) + " ";
  const int n = static_cast<int>(shown.size());
  // For "FILE" the padded text has n = 6, so lead is 37 - 21 = 16 and trail is 18: together 40
  // columns, which also wipes the previous title. An empty title writes 40 blanks.
  const int lead = std::max(0, (40 - n / 2) - kTitleFieldStart);
  const int trail = std::max(0, 40 - lead - n);
  ConsoleGotoXY(kTitleFieldStart, 1);
  SetColours(CurrentPalette.TitleBar);
  ConsoleWrite(std::string(lead, ' '));
  SetColours(kTitleText);
  ConsoleWrite(shown);
  SetColours(CurrentPalette.TitleBar);
  ConsoleWrite(std::string(trail, ' '));
  RestoreColours();
}

void RedrawStatus() {
  ConsoleGotoXY(1, 24);
  SetColours(CurrentPalette.Normal.bg, CurrentPalette.Normal.fg);
  // Clearing in the reversed colours paints the bar across the whole row, so it must come before
  // the text.
  ConsoleClearEol();
  ConsoleWrite(std::string_view(StatusText).substr(0, 80));
  RestoreColours();
}

void ShowStatus(std::string_view text) {
  // The text is kept so that RedrawStatus can bring it back after ClearStatus has blanked the row.
  StatusText = std::string(text.substr(0, 80));
  RedrawStatus();
}

void ClearStatus() {
  ConsoleGotoXY(1, 24);
  SetColours(CurrentPalette.Normal);
  ConsoleClearEol();
  RestoreColours();
}

void ShowInfoMessage(std::string_view text) {
  ConsoleGotoXY(1, 4);
  SetColours(CurrentPalette.Normal);
  ConsoleClearEol();
  ConsoleGotoXY(1, 4);
  // The row was blanked in Normal colours, so only the message itself is reversed, unlike the
  // full-width status bar.
  SetColours(CurrentPalette.Normal.bg, CurrentPalette.Normal.fg);
  ConsoleWrite(text.substr(0, 80));
  RestoreColours();
}

void ShowInfoLine(std::string_view path) {
  ConsoleGotoXY(1, 4);
  SetColours(CurrentPalette.Normal);
  ConsoleClearEol();
  if (!path.empty()) {
    ConsoleGotoXY(1, 4);
    SetColours(CurrentPalette.PathText);
    ConsoleWrite(path.substr(0, 80));
  }
  RestoreColours();
}

void ClearMenuBar() {
  ConsoleGotoXY(1, 3);
  SetColours(CurrentPalette.Normal);
  ConsoleClearEol();
  RestoreColours();
  // This also empties CurrentTitle, so the next title is drawn even if it is the same as before.
  ShowTitle("");
}

void DrawTitleBar() {
  SetAndRememberColours(CurrentPalette.TitleBar);
  // This write covers columns 1..40 and the next one 41..80, the title field included, so the
  // title has to be shown afterwards.
  WriteAt(1, 1, "KVIRO" + std::string(35, ' '));
  const std::string kind = Cp(Tr("DECIMAL"));
  WriteRightAligned(1, std::string(40 - std::min<size_t>(kind.size(), 40), ' ') + kind);
}

void DrawFrameLines() {
  SetAndRememberColours(CurrentPalette.Normal);
  const std::string line(80, kDoubleHorizontal);
  WriteAt(1, 5, line);
  WriteAt(1, 22, line);
  // The junctions replace characters of the lines just drawn, so they must follow them.
  WriteAt(24, 5, std::string_view(&kDoubleTeeDown, 1));
  WriteAt(24, 22, std::string_view(&kDoubleTeeUp, 1));
  for (int row = 6; row <= 21; ++row) WriteAt(24, row, std::string_view(&kDoubleVertical, 1));
}

}  // namespace kviro
