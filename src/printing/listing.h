// The printed listing of the memory.
#pragma once

namespace kviro {

// Opens the printer channel at start-up; it stays open for the whole run.
void OpenPrinterChannel();

void PrintListing();

}  // namespace kviro
