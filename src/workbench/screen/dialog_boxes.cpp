#include "workbench/screen/dialog_boxes.h"

#include <algorithm>
#include <string>

#include "core/texts.h"
#include "platform/cp865.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "workbench/screen/help_panel.h"
#include "workbench/screen/keyboard.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"

namespace kviro {

namespace {

constexpr size_t kBoxTextLimit = 50;  // every text given to a box is cut to this

// Builds a frame of the given inner width from its corner, line and side characters.
DialogFrame MakeFrame(int inner, char topLeft, char topRight, char bottomLeft, char bottomRight,
                      char horizontal, char vertical) {
  DialogFrame f;
  f.top = std::string(" ") + topLeft + std::string(inner, horizontal) + topRight;
  f.middle = std::string(" ") + vertical + std::string(inner, ' ') + vertical;
  f.bottom = std::string(" ") + bottomLeft + std::string(inner, horizontal) + bottomRight;
  return f;
}

// The single-line frame of the prompt and list boxes.
DialogFrame SingleFrame(int inner) {
  return MakeFrame(inner, kSingleTopLeft, kSingleTopRight, kSingleBottomLeft, kSingleBottomRight,
                   kSingleHorizontal, kSingleVertical);
}

// The double-line frame of the message box (╔ ╗ ╚ ╝ in code page 865).
DialogFrame DoubleFrame(int inner) {
  return MakeFrame(inner, '\xC9', '\xBB', '\xC8', '\xBC', kDoubleHorizontal, kDoubleVertical);
}

// Cuts a box text to the length every box accepts.
std::string_view BoxText(std::string_view text) {
  return text.substr(0, kBoxTextLimit);
}

// Writes text from box column `column` of box row `row`, clipped so that nothing reaches the
// box's last column (which would wrap, or scroll the window on its last row).
void WriteInBox(int column, int row, std::string_view text, int boxWidth) {
  column = std::max(1, column);
  const int room = boxWidth - column;  // columns column..boxWidth-1
  if (room <= 0) return;
  GotoXY(column, row);
  WriteText(text.substr(0, static_cast<size_t>(room)));
}

// Writes the three frame lines, the middle one `middles` times, each on its own box row.
void WriteFrame(const DialogFrame& frame, int middles) {
  WriteText(frame.top);
  for (int i = 0; i < middles; ++i) {
    WriteText("\r\n");
    WriteText(frame.middle);
  }
  WriteText("\r\n");
  WriteText(frame.bottom);  // no line end after the last line, so the window never scrolls
}

// Draws the separator of column 24 on the given rows, clipped to the work rows 6..21.
void DrawSeparatorRows(int top, int bottom) {
  const char line[1] = {kDoubleVertical};
  for (int row = std::max(6, top); row <= std::min(21, bottom); ++row) {
    WriteAt(24, row, std::string_view(line, 1));
  }
}

// Clears what a box covered: the part in the work area (from column 25) in WorkArea colours,
// the part in the help area in Normal colours, which stay remembered.
void ClearCoveredArea(int left, int top, int right, int bottom) {
  SetWindow(25, top, right, bottom);
  SetAndRememberColours(CurrentPalette.WorkArea);
  ClearWindow();
  SetWindow(left, top, 24, bottom);
  SetAndRememberColours(CurrentPalette.Normal);
  ClearWindow();
}

}  // namespace

DialogFrame PromptFrame = SingleFrame(36);
DialogFrame ListFrame = SingleFrame(40);
DialogFrame MessageFrame = DoubleFrame(30);

void BuildDialogFrames() {
  PromptFrame = SingleFrame(36);
  ListFrame = SingleFrame(40);
  MessageFrame = DoubleFrame(30);
}

void OpenPromptBox(std::string_view title) {
  title = BoxText(title);
  SetWindow(3, 5, 42, 7);
  SetAndRememberColours(CurrentPalette.DialogBox);
  ClearWindow();
  WriteFrame(PromptFrame, 1);
  const int length = static_cast<int>(title.size());
  WriteInBox((39 - length) / 2 + 1, 1, " " + std::string(title) + " ", 40);
  FullScreen();
}

void ClosePromptBox() {
  ClearCoveredArea(3, 6, 42, 7);
  SetWindow(3, 5, 42, 7);
  WriteText(std::string(40, kDoubleHorizontal));
  FullScreen();
  const char tee[1] = {kDoubleTeeDown};
  WriteAt(24, 5, std::string_view(tee, 1));
  DrawSeparatorRows(5, 7);
  DrawAccumulatorBox();
  if (HelpShown) ShowHelpPanel();
}

void OpenListBox(std::string_view title) {
  // Like every box text the title is cut to 50 characters first; the end of what is left of a
  // long title (a file mask) is what tells it apart, so that part is shown.
  title = BoxText(title);
  if (title.size() > static_cast<size_t>(kListTitleShown)) {
    title = title.substr(title.size() - kListTitleShown);
  }
  SetWindow(1, 7, 44, 21);
  SetColours(CurrentPalette.ListBox);
  ClearWindow();
  WriteFrame(ListFrame, 13);
  const int length = static_cast<int>(title.size());
  const int column = (43 - length) / 2 + 1;
  WriteInBox(column, 1, " ", 44);
  SetColours(CurrentPalette.InputField);
  WriteInBox(column + 1, 1, title, 44);
  SetColours(CurrentPalette.ListBox);
  WriteInBox(column + 1 + length, 1, " ", 44);
}

void CloseListBox() {
  ClearCoveredArea(1, 6, 44, 21);
  FullScreen();
  DrawSeparatorRows(7, 21);
  DrawAccumulatorBox();
  DrawProgramCounterBox();
  DrawOutputPanel();
  if (HelpShown) ShowHelpPanel();
}

void ShowMessageBox(std::string_view line1, std::string_view line2, std::string_view line3,
                    std::string_view line4, bool alarm) {
  SetWindow(6, 9, 39, 12);
  SetColours(alarm ? CurrentPalette.AlertBox : CurrentPalette.DialogBox);
  ClearWindow();
  WriteFrame(MessageFrame, 2);
  const std::string_view lines[4] = {BoxText(line1), BoxText(line2), BoxText(line3),
                                     BoxText(line4)};
  for (int k = 0; k < 4; ++k) {
    const int length = static_cast<int>(lines[k].size());
    if (length > 0) WriteInBox((33 - length) / 2 + 2, k + 1, lines[k], 34);
  }
  RestoreColours();
  Beep();
}

void CloseMessageBox() {
  ClearCoveredArea(6, 9, 39, 12);
  FullScreen();
  DrawProgramCounterBox();
  DrawSeparatorRows(9, 12);
  if (HelpShown) ShowHelpPanel();
}

void WaitForEsc() {
  for (;;) {
    if (IsPlainKey(ReadCommandKey(kNoWorkbenchKeys), kKeyEsc)) return;
  }
}

YesNoKey AnswerOf(uint8_t key) {
  // The letters the question names, "(j/n)" in Danish: the language's own yes and no.
  const char yes = AsciiUpper(TrC("yes key", "j")[0]);
  const char no = AsciiUpper(TrC("no key", "n")[0]);
  const char typed = AsciiUpper(static_cast<char>(key));
  if (typed == no) return YesNoKey::No;
  // y answers yes in every language, as it always has in Danish.
  if (typed == yes || typed == 'Y') return YesNoKey::Yes;
  return YesNoKey::Wrong;
}

bool AskYesNo() {
  for (;;) {
    const Key pressed = ReadCommandKey(kNoWorkbenchKeys);
    switch (AnswerOf(pressed.extended ? kKeySpace : pressed.code)) {
      case YesNoKey::Yes:
        return true;
      case YesNoKey::No:
        return false;
      case YesNoKey::Wrong:
        Beep();
        break;
    }
  }
}

}  // namespace kviro
