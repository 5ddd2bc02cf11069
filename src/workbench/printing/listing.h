// The printed listing of the memory.
#pragma once

#include <string>

namespace kviro {

// Chooses the printer: a path, or "|" and a command line (from the --printer option).
void SetPrinterTarget(const std::string& target);

// The printer used here when none is chosen, as the usage names it: "|lp" when lp is on PATH,
// else KVIRO.PRN.
std::string DefaultPrinterDescription();

// Opens the printer channel at start-up; it stays open for the whole run.
void OpenPrinterChannel();

// Prints the whole memory as a listing under a header with the current file name.
void PrintListing();

// Called when Print ends with a path as the printer, with that path and whether the whole
// listing was printed (false: given up part way); nullptr for none. For a front end that offers
// the printed file.
extern void (*ListingWrittenHook)(const std::string& printerPath, bool finished);

}  // namespace kviro
