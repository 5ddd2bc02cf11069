// The trace of a run the workbench recorded, written by the trace writer of `kviro run`: the
// run is replayed from its start with the numbers IND read.
#pragma once

#include <string>

#include "cli/run_trace.h"
#include "core/recorded_run.h"

namespace kviro::cli {

// The trace of a recorded run ("" when none was recorded). A run that ended by itself (STOP,
// division by 0) within kMostRecordedSteps gives what `kviro run --trace` writes for the same
// program and --input; one stopped by the user, at IND or between steps, is traced as far as
// it went; a longer one for its first kMostRecordedSteps steps. The labels are the source's
// (none for a program file).
std::string RecordedRunTrace(const RecordedRun& run, const TraceLabels& labels);

}  // namespace kviro::cli
