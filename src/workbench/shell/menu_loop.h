// The three menus of row 3 and the menu loop.
#pragma once

#include <cstdint>
#include <string>

namespace kviro {

enum class MenuId { Main = 0, File = 1, Reset = 2 };

struct MenuItem {
  std::string text;
  uint8_t column = 1;  // where the item starts in row 3
};

struct MenuRecord {
  std::string title;
  int selected = 1;  // 1..count
  int count = 0;
  MenuItem items[10];
};

extern MenuRecord Menus[3];
extern MenuId CurrentMenu;

// Item numbers of the main menu.
constexpr int kMainEdit = 1, kMainRun = 2, kMainSteprun = 3, kMainReset = 4, kMainFile = 5,
              kMainPrint = 6, kMainQuit = 7;

// Row 4 at rest for the current menu: the directory and file name in FILE, blank elsewhere.
void ShowMenuInfoLine();

// Draws row 3 for the current menu and shows its title.
void DrawMenuBar();

// Fills the menu table and sets the initial state of the machine, the output log, the help
// panel, the memory panel and the file names.
void InitialiseState();

// Runs the menu loop until the user quits.
void RunMenuLoop();

// The key that picks the menu item shown at a cell of the screen (1-based column and row) while
// the menu loop waits for a key, as a click there picks it: the item's first letter. -1 outside
// the items of row 3, and whenever the menu loop is not the one waiting.
int MenuKeyAt(int column, int row);

// Whether the menu loop waits for a key in the main menu (no command, dialog or submenu open).
bool WaitingInMainMenu();

}  // namespace kviro
