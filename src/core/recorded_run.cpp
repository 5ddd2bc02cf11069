#include "core/recorded_run.h"

namespace kviro {

uint32_t ProgramReplacements = 0;

}  // namespace kviro
