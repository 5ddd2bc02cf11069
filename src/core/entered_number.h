// What a typed number means: the rule that turns the text of an ended entry into a value, shared
// by the number entry field, IND in the workbench and the program input of the command line.
#pragma once

#include <cstdint>
#include <string_view>

namespace kviro {

enum class EntryResult { Accepted = 0, Cancelled = 1, OutOfRange = 2, NotANumber = 3 };

// The upper bounds of the two ranges: values -9999..9999, the program counter 0..99.
constexpr int kEntryValueMax = 9999;
constexpr int kEntryCounterMax = 99;

// The longest text the value fields take (a sign and four digits, or five digits).
constexpr size_t kEntryValueLength = 5;

// A classified entry: the value has a meaning for Accepted and OutOfRange only.
struct EnteredNumber {
  int16_t value = 0;
  EntryResult result = EntryResult::Cancelled;
};

// Classifies the text of an entry ended with Enter in the range low..high (low is -high or 0):
// empty is Cancelled, an optional sign and digits in range Accepted, out of range OutOfRange with
// the sign kept and the digits reduced modulo high + 1, anything else NotANumber.
EnteredNumber ClassifyEnteredNumber(std::string_view text, int low, int high);

// A number a program reads at IND, given as text (on the command line or in a case file).
struct ProgramInput {
  int16_t value = 0;
  bool ok = false;  // false: the IND field could not have been given the text
};

// The value the IND field stores for a text ("+7" gives 7, a sign alone 0, five digits their
// last four); not ok for an empty text, other characters or more than five of them.
ProgramInput ProgramInputValue(std::string_view text);

}  // namespace kviro
