#include "files/current_file.h"

namespace kviro {

std::string CurrentFileName;
std::string LoadName;

}  // namespace kviro
