// Start-up and the menu loop, driven through the whole program.
#include "harness.h"
#include "screen/screen_services.h"
#include "shell/menu_loop.h"

namespace kviro::test {
namespace {

TEST(StartUp, DrawsTitleBarFrameAndMainMenu) {
  KeyScript script;
  RunScript(script);
  EXPECT_TRUE(RowReads(1, 1, "KVIRO"));
  EXPECT_TRUE(RowReads(74, 1, "DECIMAL"));
  EXPECT_TRUE(RowReads(35, 1, " HOVEDMENU "));
  EXPECT_EQ(CellColour(35, 1), "15/0");
  EXPECT_EQ(CellColour(34, 1), "7/4");
  EXPECT_EQ(CellColour(1, 1), "7/4");
  EXPECT_TRUE(RowReads(1, 3, "Edit        Run       Steprun       Nulstil       File       Print        Afslut"));
  EXPECT_EQ(CellColour(1, 3), "0/7");
  EXPECT_EQ(CellColour(5, 3), "7/0");
  EXPECT_EQ(CellColour(13, 3), "7/0");
  EXPECT_TRUE(RowReads(1, 5, std::string("═══════════════════════╦") + "════════"));
  EXPECT_TRUE(RowReads(24, 6, "║"));
  EXPECT_TRUE(RowReads(24, 21, "║"));
  EXPECT_TRUE(RowReads(24, 22, "╩"));
  EXPECT_EQ(CellColour(25, 6), "7/1");
  EXPECT_EQ(CellColour(80, 21), "7/1");
  EXPECT_EQ(CellColour(23, 6), "7/0");
  EXPECT_FALSE(Console.cursorVisible);
}

}  // namespace
}  // namespace kviro::test
