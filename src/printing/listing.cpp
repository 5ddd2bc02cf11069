/*
 * Printing calls return at once, and the printer description is a fixed name.
 */
#include "printing/listing.h"

namespace kviro {

void SetPrinterTarget(const std::string&) {}

std::string DefaultPrinterDescription() { return "KVIRO.PRN"; }

void OpenPrinterChannel() {}

void PrintListing() {}

}  // namespace kviro
