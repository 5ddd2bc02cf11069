#include "printing/listing.h"

namespace kviro {

void OpenPrinterChannel() {}

void PrintListing() {}

}  // namespace kviro
