#include "workbench/files/current_file.h"

#include "core/recorded_run.h"
#include "platform/file_system.h"
#include "workbench/screen/line_input.h"
#include "workbench/screen/screen_services.h"

namespace kviro {

std::string CurrentFileName;
std::string LoadName;
std::string CurrentFileSystemName;

void SetCurrentFile(const std::string& currentName, std::string_view systemPath) {
  CurrentFileName = currentName;
  ++ProgramReplacements;
  const size_t slash = systemPath.rfind('/');
  const std::string_view last =
      slash == std::string_view::npos ? systemPath : systemPath.substr(slash + 1);
  // A "\" would be read back as a separator, and a name longer than the prompt holds would be
  // cut, so such names do not lead back either.
  const bool standsIn = !ProgramName(last).exact || last.find('\\') != std::string_view::npos ||
                        currentName.size() > kLongestEditText;
  CurrentFileSystemName = standsIn ? std::string(last) : std::string();
}

std::string FileMenuInfoText() {
  std::string dir = CurrentDirectory;
  if (dir != "/") dir += '/';
  std::string name = CurrentFileName;
  if (!name.empty()) name += DefaultExtension(name);
  if (name.size() > 80) name.resize(80);
  const size_t room = 80 - name.size();
  if (dir.size() > room) {
    dir = room >= 3 ? "..." + dir.substr(dir.size() - (room - 3)) : std::string(room, '.');
  }
  return dir + name;
}

}  // namespace kviro
