// Run and Steprun: executing the program in memory while the workbench shows what happens.
#pragma once

#include <cstdint>

namespace kviro {

enum class RunMode { Run, Steprun };

constexpr uint32_t kFastestRun = 0;            // Run goes as fast as it can
constexpr uint32_t kMostRunSpeed = 1'000'000;  // instructions per second a paced Run may ask

// Sets the pace of Run in instructions per second (kFastestRun: as fast as it goes, showing the
// panels by frames); Steprun keeps its one instruction per key.
void SetRunSpeed(uint32_t instructionsPerSecond);

// The pace of Run now.
uint32_t RunSpeed();

// Runs the program in memory from the current P, continuously or step by step, and returns to
// the menu with the status line blank, the marker removed and Normal remembered.
void RunProgram(RunMode mode);

}  // namespace kviro
