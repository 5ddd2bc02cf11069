/*
 * Answers every number entry with 0 and Cancelled, and returns from the key prompt without
 * waiting.
 */
#include "editor/number_entry.h"

namespace kviro {

int16_t getinst(int, int, int, uint8_t, bool, std::string&, EntryResult& result) { result = EntryResult::Cancelled; return 0; }

void PressAnyKey(bool) {}

}  // namespace kviro
