// How a value is written wherever the program shows one: the memory panel and the registers,
// the printed listing, the output of UD and the command line.
#pragma once

#include <cstdint>
#include <string>

namespace kviro {

// The 5-character text of a value: sign column (blank or "-") and four digits.
std::string FormatCellValue(int16_t value);

// FormatCellValue right-aligned in 7 columns: two blanks, sign column and four digits.
std::string FormatCellField(int16_t value);

// A value as UD writes it: decimal, "-" in front when negative, no leading zeros.
std::string FormatOutputValue(int16_t value);

}  // namespace kviro
