/*
 * Holds the current file names and builds an information text of at most 80 characters, favouring
 * the name over the directory.
 */
#include "files/current_file.h"

#include "screen/line_input.h"
#include "screen/screen_services.h"

namespace kviro {

std::string CurrentFileName;
std::string LoadName;

std::string FileMenuInfoText() {
  std::string dir = CurrentDirectory;
  if (dir != "/") dir += '/';
  std::string name = CurrentFileName;
  if (!name.empty()) name += DefaultExtension(name);
  // Cut first, so the unsigned subtraction below can't wrap around.
  if (name.size() > 80) name.resize(80);
  const size_t room = 80 - name.size();
  if (dir.size() > room) {
    dir = room >= 3 ? "..." + dir.substr(dir.size() - (room - 3)) : std::string(room, '.');
  }
  return dir + name;
}

}  // namespace kviro
