// How a value is written wherever the program shows one: the memory panel and the registers,
// the printed listing, the output of UD and the command line; and how a decimal number is read
// from a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kviro {

// The 5-character text of a value: sign column (blank or "-") and four digits.
std::string FormatCellValue(int16_t value);

// FormatCellValue right-aligned in 7 columns: two blanks, sign column and four digits.
std::string FormatCellField(int16_t value);

// A value as UD writes it: decimal, "-" in front when negative, no leading zeros.
std::string FormatOutputValue(int16_t value);

enum class DecimalResult {
  Ok,
  NotANumber,  // empty, a sign alone (where signs are allowed), or another character
  TooLong,     // a sign and digits, but more of them than allowed
};

// A decimal number read from a text: its magnitude and sign, meaningful for Ok only.
struct DecimalNumber {
  uint64_t magnitude = 0;
  bool negative = false;
  DecimalResult result = DecimalResult::NotANumber;
};

constexpr size_t kMostDecimalDigits = 19;  // every such number fits 64 bits unsigned

// Reads a whole text as an optional sign ("+" or "-", when signs are allowed) and digits,
// nothing else; at most mostDigits (and kMostDecimalDigits) of them after any leading zeros.
DecimalNumber ReadDecimal(std::string_view text, size_t mostDigits, bool signAllowed);

// A count given on the command line or in a case file (a step limit, a number of jobs).
struct StepCount {
  uint64_t value = 0;
  bool ok = false;
};

// Reads a non-negative decimal count.
StepCount ParseStepCount(std::string_view text);

// The hint for a text that holds a character which looks like a minus but is none (U+2212 as
// typed or pasted from a handout, a dash, a hyphen): ` ("−" er U+2212, ikke et minus: skriv -)`
// for the first of them, to be put after the message; "" when the text holds none.
std::string NotAMinusHint(std::string_view text);

}  // namespace kviro
