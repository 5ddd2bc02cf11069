// A click on the menu bar picks the item under it as the item's key would, and only while the
// menu loop waits for its key.
#include <string>
#include <vector>

#include "harness.h"
#include "workbench/shell/menu_loop.h"

namespace kviro::test {
namespace {

struct ClickCase {
  std::string keys;  // typed before the click: the menu (or mode) it lands in
  int column, row;
  int key;  // what the click gives, -1 for nothing
};

TEST(MenuClicks, AClickOnAnItemGivesItsFirstLetter) {
  const std::vector<ClickCase> cases = {
      {"", 1, 3, 'E'},     {"", 4, 3, 'E'},   {"", 5, 3, -1},  // the gap after "Edit"
      {"", 13, 3, 'R'},    {"", 15, 3, 'R'},  {"", 16, 3, -1},
      {"", 23, 3, 'S'},    {"", 37, 3, 'N'},  {"", 51, 3, 'F'},
      {"", 62, 3, 'P'},    {"", 75, 3, 'A'},  {"", 80, 3, 'A'},
      {"", 81, 3, -1},     {"", 0, 3, -1},    {"", 1, 4, -1},
      {"", 1, 2, -1},      {"", 13, 1, -1},   {"F", 1, 3, 'L'},
      {"F", 26, 3, 'S'},   {"F", 51, 3, 'D'}, {"F", 72, 3, 'C'},
      {"F", 80, 3, 'C'},   {"F", 13, 3, -1},  // Run's place is a gap in FILE
      {"N", 1, 3, 'R'},    {"N", 28, 3, 'S'}, {"N", 32, 3, 'S'},
      {"N", 33, 3, -1},                                         // Skærm
      {"N", 55, 3, 'L'},   {"N", 78, 3, 'A'}, {"E", 1, 3, -1},  // Edit reads its own keys
      {"\x1b", 75, 3, -1},                                      // the quit question waits
  };
  for (const ClickCase& c : cases) {
    int got = -2;
    KeyScript script;
    script.Type(c.keys).Then([&] { got = MenuKeyAt(c.column, c.row); });
    RunScript(script);
    EXPECT_EQ(got, c.key) << "after \"" << c.keys << "\" a click at column " << c.column << ", row "
                          << c.row;
  }
}

}  // namespace
}  // namespace kviro::test
