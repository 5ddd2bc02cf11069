#include "machine/run_engine.h"

namespace kviro {

void RunProgram(RunMode) {}

}  // namespace kviro
