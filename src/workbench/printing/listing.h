// The printed listing of the memory.
#pragma once

#include <string>

namespace kviro {

// Chooses the printer: a path, or "|" and a command line (from the --printer option).
void SetPrinterTarget(const std::string& target);

// The printer used when none is chosen: the spooler when lp is on PATH, else KVIRO.PRN.
std::string DefaultPrinterDescription();

// Opens the printer channel at start-up; it stays open for the whole run.
void OpenPrinterChannel();

// Prints the whole memory as a listing under a header with the current file name.
void PrintListing();

}  // namespace kviro
