// Palette, title, status and information lines of the workbench.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/cp865.h"
#include "workbench/files/current_file.h"
#include "workbench/host/host_services.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {
namespace {

TEST(Palette, DisplayKindSelectsColourOrMonochrome) {
  struct Case {
    uint8_t kind;
    ColourPair workArea, titleBar, outputPanel, alertBox;
  };
  // Kinds 0 and 2 get the colour pairs, kinds 1 and 3 the monochrome ones, and 200, outside that
  // range, must give monochrome too. A pair is foreground first, so {7, 1} is colour 7 on
  // background 1.
  const Case cases[] = {
      {0, {7, 1}, {7, 4}, {7, 2}, {4, 7}},   {2, {7, 1}, {7, 4}, {7, 2}, {4, 7}},
      {1, {7, 0}, {0, 7}, {7, 0}, {0, 7}},   {3, {7, 0}, {0, 7}, {7, 0}, {0, 7}},
      {200, {7, 0}, {0, 7}, {7, 0}, {0, 7}},
  };
  for (const Case& c : cases) {
    SetupPalette(c.kind);
    EXPECT_EQ(CurrentPalette.WorkArea, c.workArea) << int(c.kind);
    EXPECT_EQ(CurrentPalette.TitleBar, c.titleBar) << int(c.kind);
    EXPECT_EQ(CurrentPalette.OutputPanel, c.outputPanel) << int(c.kind);
    EXPECT_EQ(CurrentPalette.AlertBox, c.alertBox) << int(c.kind);
    EXPECT_EQ(CurrentPalette.Normal, (ColourPair{7, 0}));
  }
}

TEST(Palette, MonochromeStartUpDrawsTheWorkAreaBlack) {
  // The kind has to be set before the run, because the palette is chosen during start-up. Cells
  // already drawn keep their colours, so the global can go back to 0 before they are read.
  HostDisplayKind = 1;
  RunScript(KeyScript());
  HostDisplayKind = 0;
  EXPECT_EQ(CellColour(30, 15), "7/0");
  EXPECT_EQ(CellColour(1, 1), "0/7");
  EXPECT_EQ(CellColour(35, 1), "15/0");
}

class WorkbenchTest : public ::testing::Test {
 protected:
  void SetUp() override { StartWorkbench(KeyScript()); }
};

TEST_F(WorkbenchTest, ShowTitleCentresTheTitleInColumns21To60) {
  struct Case {
    const char* title;
    int start;  // first column of the framed title, blank included
  };
  // The first column is 40 minus half the framed length, rounded down: " HOVEDMENU " has 11
  // characters and starts at 40 - 5 = 35, " EDIT " has 6 and starts at 37.
  const Case cases[] = {
      {"HOVEDMENU", 35}, {"EDIT", 37}, {"RUN - PAUSE", 34}, {"ChangeDir", 35}, {"A", 39}};
  for (const Case& c : cases) {
    ShowTitle(c.title);
    const std::string framed = std::string(" ") + c.title + " ";
    EXPECT_TRUE(RowReads(c.start, 1, framed)) << c.title;
    EXPECT_EQ(CellColour(c.start, 1), "15/0") << c.title;
    EXPECT_EQ(CellColour(c.start - 1, 1), "7/4") << c.title;
    EXPECT_EQ(CellColour(c.start + static_cast<int>(framed.size()), 1), "7/4") << c.title;
    // Columns left of the title must be blank again: "A" starts at 39, but columns 36 to 38 still
    // held the start of "ChangeDir" from the case before.
    EXPECT_TRUE(RowReads(21, 1, std::string(c.start - 21, ' '))) << c.title;
  }
  ShowTitle("");
  EXPECT_TRUE(RowReads(21, 1, std::string(40, ' ')));
  EXPECT_EQ(CellColour(40, 1), "7/4");
  EXPECT_TRUE(RowReads(1, 1, "KVIRO"));
}

TEST_F(WorkbenchTest, ShowTitleDrawsNothingWhenTheTitleIsAlreadyShown) {
  ShowTitle("RUN");
  // The marker covers columns 38 to 42, exactly where " RUN " stands, so its survival proves that
  // the repeated title was skipped. ClearMenuBar must make the workbench forget the title, or the
  // third call would draw nothing.
  WriteAt(38, 1, "xxxxx");
  ShowTitle("RUN");
  EXPECT_TRUE(RowReads(38, 1, "xxxxx"));
  ClearMenuBar();
  ShowTitle("RUN");
  EXPECT_TRUE(RowReads(38, 1, " RUN "));
}

TEST_F(WorkbenchTest, StatusLineIsALightGreyBarAndClearStatusKeepsItsText) {
  ShowStatus("ESC: exit Save");
  EXPECT_TRUE(RowReads(1, 24, "ESC: exit Save" + std::string(66, ' ')));
  EXPECT_EQ(CellColour(80, 24), "0/7");
  ClearStatus();
  EXPECT_EQ(CellColour(1, 24), "7/0");
  EXPECT_TRUE(RowReads(1, 24, std::string(80, ' ')));
  // The redraw takes no text, so the line can come back only if ClearStatus left it remembered.
  RedrawStatus();
  EXPECT_TRUE(RowReads(1, 24, "ESC: exit Save"));
  // A text of exactly 80 columns must neither wrap nor spill into row 25.
  const std::string full(80, 'x');
  ShowStatus(full);
  EXPECT_TRUE(RowReads(1, 24, full));
  EXPECT_EQ(ScreenRow(25), std::string(80, ' '));
}

TEST_F(WorkbenchTest, InfoMessageIsReversedOnlyAsWideAsTheText) {
  ShowInfoMessage(Cp(" Der må kun indtastes tal "));
  EXPECT_TRUE(RowReads(1, 4, " Der må kun indtastes tal "));
  EXPECT_EQ(CellColour(1, 4), "0/7");
  EXPECT_EQ(CellColour(26, 4), "0/7");
  EXPECT_EQ(CellColour(27, 4), "7/0");
}

TEST_F(WorkbenchTest, InfoLineShowsDirectoryAndFileNameOnlyInTheFileMenu) {
  CurrentDirectory = "/home/elev/prog";
  CurrentFileName = "TEST";
  CurrentMenu = MenuId::Main;
  ShowMenuInfoLine();
  EXPECT_EQ(ScreenRow(4), std::string(80, ' '));
  CurrentMenu = MenuId::File;
  struct Case {
    std::string dir, name, shown;
  };
  // TEST gains .KVR, while PROG.TXT and the ten-letter name stay as they are, and the root
  // directory gets no second slash. The last path is 100 characters long, so three dots and its
  // last 77 characters fill the 80 columns.
  const Case cases[] = {
      {"/home/elev/prog", "TEST", "/home/elev/prog/TEST.KVR"},
      {"/home/elev/prog", "", "/home/elev/prog/"},
      {"/", "PROG.TXT", "/PROG.TXT"},
      {"/", "ABCDEFGHIJ", "/ABCDEFGHIJ"},
      {"/" + std::string(90, 'd'), "TEST", "..." + std::string(68, 'd') + "/TEST.KVR"},
  };
  for (const Case& c : cases) {
    CurrentDirectory = c.dir;
    CurrentFileName = c.name;
    ShowMenuInfoLine();
    EXPECT_TRUE(RowReads(1, 4, c.shown + std::string(80 - c.shown.size(), ' '))) << c.shown;
    EXPECT_EQ(CellColour(1, 4), "2/0");
  }
  EXPECT_TRUE(RowReads(1, 5, "═"));  // a full-width path does not spill into the frame
  CurrentMenu = MenuId::Main;
  CurrentFileName.clear();
}

TEST_F(WorkbenchTest, HighlightReversesTheRememberedPair) {
  SetAndRememberColours(CurrentPalette.Normal);
  HighlightOn();
  EXPECT_EQ(CurrentColours(), (ColourPair{0, 7}));
  HighlightOff();
  EXPECT_EQ(CurrentColours(), (ColourPair{7, 0}));
}

}  // namespace
}  // namespace kviro::test
