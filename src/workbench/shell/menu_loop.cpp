/*
 * Shows a row of menu items, waits for a key and runs the chosen command, over and over until
 * quitting is confirmed. InitialiseState has to fill the Menus table before RunMenuLoop draws from
 * it. Arrow keys move the selection kept in the current record, while Enter or an item's first
 * letter leads to RunSelectedItem, which branches on CurrentMenu and the selected number. Commands
 * may change CurrentMenu, so the bar is redrawn from it afterwards. Two flags, up only during the
 * key wait, let MenuKeyAt and WaitingInMainMenu tell that wait from a running command.
 */
#include "workbench/shell/menu_loop.h"

#include "core/machine_state.h"
#include "core/texts.h"
#include "platform/console.h"
#include "platform/cp865.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "workbench/editor/edit_mode.h"
#include "workbench/files/current_file.h"
#include "workbench/files/file_commands.h"
#include "workbench/machine/program_io.h"
#include "workbench/machine/run_engine.h"
#include "workbench/printing/listing.h"
#include "workbench/screen/help_panel.h"
#include "workbench/screen/keyboard.h"
#include "workbench/screen/panels.h"
#include "workbench/screen/screen_services.h"
#include "workbench/shell/quit.h"
#include "workbench/shell/reset_commands.h"

namespace kviro {

MenuRecord Menus[3];
MenuId CurrentMenu = MenuId::Main;

namespace {

constexpr int kMenuRow = 3;

bool MenuWaiting = false;   // the menu loop waits for its key, the bar shown as it stands
bool MainMenuWait = false;  // the menu loop's key wait in the main menu is under way

// The record of the menu shown now.
MenuRecord& Current() {
  return Menus[static_cast<int>(CurrentMenu)];
}

// Fills one menu record with its title and items, item 1 selected.
void FillMenu(MenuRecord& menu, const char* title,
              std::initializer_list<std::pair<const char*, int>> items) {
  // The fresh record sets count back to 0, and each item is then appended at items[count]. The
  // array has ten places, so a list may hold at most ten items.
  menu = MenuRecord{};
  menu.title = Cp(title);
  menu.selected = 1;
  for (const auto& [text, column] : items) {
    menu.items[menu.count].text = Cp(text);
    menu.items[menu.count].column = static_cast<uint8_t>(column);
    ++menu.count;
  }
}

// Makes FILE or NULSTIL the current menu, with its information and status lines.
void EnterSubMenu(MenuId menu) {
  // This comes first because ShowMenuInfoLine picks its text by CurrentMenu. The record's
  // selection is left alone, so a submenu opens on the item last selected there.
  CurrentMenu = menu;
  ShowMenuInfoLine();
  ShowStatus(Cp(Tr("ESC: retur til hovedmenu")));
}

// Runs the selected item of the current menu; returns true when the program is to end.
bool RunSelectedItem() {
  const int item = Current().selected;
  switch (CurrentMenu) {
    case MenuId::Main:
      switch (item) {
        case kMainEdit:
          EditMode();
          // Moves the selection from 1 to 2, so that Enter right after editing runs the program.
          Menus[0].selected = kMainRun;
          break;
        case kMainRun:
          RunProgram(RunMode::Run);
          break;
        case kMainSteprun:
          RunProgram(RunMode::Steprun);
          break;
        case kMainReset:
          EnterSubMenu(MenuId::Reset);
          break;
        case kMainFile:
          EnterSubMenu(MenuId::File);
          break;
        case kMainPrint:
          PrintListing();
          break;
        case kMainQuit:
          return QuitProgram();
      }
      break;
    case MenuId::File:
      switch (item) {
        case 1:
          if (LoadProgram()) {
            // A program that replaced the machine state is run from the main menu.
            CurrentMenu = MenuId::Main;
            ShowMenuInfoLine();
          }
          break;
        case 2:
          SaveProgram();
          break;
        case 3:
          ShowDirectory();
          break;
        case 4:
          ChangeDirectory();
          break;
      }
      break;
    case MenuId::Reset:
      switch (item) {
        case 1:
          ResetRegisters();
          break;
        case 2:
          ResetOutputPanel();
          break;
        case 3:
          ResetMemory();
          break;
        case 4:
          // Only the memory step asks. A no there keeps the cells, but the registers and the
          // output panel have been reset by then.
          ResetRegisters();
          ResetOutputPanel();
          ResetMemory();
          break;
      }
      break;
  }
  return false;
}

}  // namespace

void ShowMenuInfoLine() {
  ShowInfoLine(CurrentMenu == MenuId::File ? FileMenuInfoText() : std::string());
}

void DrawMenuBar() {
  MenuRecord& menu = Current();
  ShowTitle(menu.title);
  for (int i = 1; i <= menu.count; ++i) {
    const MenuItem& item = menu.items[i - 1];
    GotoXY(item.column, 3);
    if (i == menu.selected) HighlightOn();
    WriteText(item.text);
    // Switched off before the gap is written, so only the item's own text is highlighted.
    if (i == menu.selected) HighlightOff();
    // The gap up to the next item, and after the last one the rest of the row, which a
    // shorter last item than the Danish leaves to be cleared.
    const int next = i < menu.count ? menu.items[i].column : kScreenColumns + 1;
    // With the texts as given, Edit starts at 1 and Run at 13, so the gap is 13 - (1 + 4) = 8
    // blanks. A text that reaches the next item gives 0 or less and writes none.
    const int gap = next - (item.column + static_cast<int>(item.text.size()));
    if (gap > 0) WriteText(std::string(gap, ' '));
  }
}

int MenuKeyAt(int column, int row) {
  if (!MenuWaiting || row != kMenuRow) return -1;
  const MenuRecord& menu = Current();
  for (int i = 0; i < menu.count; ++i) {
    const MenuItem& item = menu.items[i];
    const int end = item.column + static_cast<int>(item.text.size());
    // The end column is exclusive: Run at column 13 is hit by columns 13, 14 and 15, and the gap
    // after it belongs to no item.
    if (!item.text.empty() && column >= item.column && column < end) {
      // The cast keeps a letter above 127 from turning negative, where it could be taken for the
      // -1 of a miss.
      return static_cast<uint8_t>(item.text[0]);
    }
  }
  return -1;
}

void InitialiseState() {
  // The order of the items must follow the kMain constants, and the places in Menus the values of
  // MenuId, since both serve as numbers for selecting.
  FillMenu(Menus[0], TrC("menu", "HOVEDMENU"),
           {{TrC("menu", "Edit"), 1},
            {TrC("menu", "Run"), 13},
            {TrC("menu", "Steprun"), 23},
            {TrC("menu", "Nulstil"), 37},
            {TrC("menu", "File"), 51},
            {TrC("menu", "Print"), 62},
            {TrC("menu", "Afslut"), 75}});
  FillMenu(Menus[1], TrC("menu", "FILE"),
           {{TrC("menu", "Load"), 1},
            {TrC("menu", "Save"), 26},
            {TrC("menu", "Dir"), 51},
            {TrC("menu", "ChangeDir"), 72}});
  FillMenu(Menus[2], TrC("menu", "NULSTIL"),
           {{TrC("menu", "Registre"), 1},
            {TrC("menu", "Skærm"), 28},
            {TrC("menu", "Lager"), 55},
            {TrC("menu", "Alt"), 78}});
  CurrentMenu = MenuId::Main;
  LastKey = 0;
  ClearMachineState(Machine);
  ProgramOutput = OutputLog{};
  HelpShown = false;
  FirstVisibleCell = 0;
  CurrentFileName.clear();
  CurrentFileSystemName.clear();
  LoadName.clear();
  CurrentTitle.clear();
  StatusText.clear();
}

bool WaitingInMainMenu() {
  return MainMenuWait;
}

void RunMenuLoop() {
  for (;;) {
    DrawMenuBar();
    for (;;) {
      MenuWaiting = true;
      MainMenuWait = CurrentMenu == MenuId::Main;
      const Key pressed = ReadCommandKey(kAllWorkbenchKeys);
      // Both flags drop before the key is acted on, so a command that waits for keys itself is not
      // taken for the menu's wait.
      MenuWaiting = false;
      MainMenuWait = false;
      MenuRecord& menu = Current();
      if (pressed.extended) {
        if (pressed.code == kScanLeft) {
          // The selection wraps round: in the main menu's seven items, left from 1 goes to 7, and
          // right from 7 goes to 1.
          menu.selected = menu.selected == 1 ? menu.count : menu.selected - 1;
          DrawMenuBar();
        } else if (pressed.code == kScanRight) {
          menu.selected = menu.selected == menu.count ? 1 : menu.selected + 1;
          DrawMenuBar();
        }
        continue;
      }
      const uint8_t key = pressed.code;
      if (key == kKeyEnter) {
        if (RunSelectedItem()) return;
        break;
      }
      if (key == kKeyEsc) {
        if (CurrentMenu == MenuId::Main) {
          // Esc in the main menu acts as choosing the quit item. After a no the selection stays on
          // that item.
          menu.selected = kMainQuit;
          if (RunSelectedItem()) return;
          break;
        }
        CurrentMenu = MenuId::Main;
        ShowMenuInfoLine();
        DrawMenuBar();
        ClearStatus();
        continue;
      }
      if (key >= 'A' && key <= 'z') {
        // Small letters count as capitals, and the first item that begins with the letter wins:
        // 's' finds item 3, Steprun, in the main menu but item 2, Save, in FILE. An unmatched key
        // just waits for the next one.
        const char wanted = AsciiUpper(static_cast<char>(key));
        int found = 0;
        for (int i = 1; i <= menu.count && found == 0; ++i) {
          if (!menu.items[i - 1].text.empty() && menu.items[i - 1].text[0] == wanted) found = i;
        }
        if (found == 0) continue;
        menu.selected = found;
        DrawMenuBar();
        if (RunSelectedItem()) return;
        break;
      }
    }
  }
}

}  // namespace kviro
