/*
 * Converts 16-bit cell values to text, with the wider field built on the fixed-width form.
 */
#include "machine/value_formats.h"

namespace kviro {

namespace {

constexpr size_t kFieldColumns = 7;  // the cell text right-aligned in the value field

}  // namespace

std::string FormatCellValue(int16_t value) {
  std::string text = std::to_string(value);
  // The sign column comes first because zeros go in at index 1: 42 becomes " 42", then " 0042".
  if (text[0] != '-') text.insert(0, 1, ' ');
  while (text.size() < 5) text.insert(1, 1, '0');
  return text;
}

std::string FormatCellField(int16_t value) {
  std::string text = FormatCellValue(value);
  if (text.size() < kFieldColumns) text.insert(0, kFieldColumns - text.size(), ' ');
  return text;
}

std::string FormatOutputValue(int16_t value) {
  return std::to_string(value);
}

}  // namespace kviro
