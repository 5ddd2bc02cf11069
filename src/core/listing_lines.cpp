/*
 * Builds the listing as plain strings: ListingLines stacks header, rule and cell rows, and the
 * fixed widths of the pieces keep the columns aligned.
 */
#include "core/listing_lines.h"

#include <cstdio>

#include "core/value_formats.h"

namespace kviro {

namespace {

constexpr size_t kHeaderNameField = 23;  // the file name ends in column 44
constexpr size_t kLineLimit = 80;

// A cell number right-aligned in two columns after some blanks, with a colon.
std::string CellNumber(int blanks, int cell) {
  char number[16];
  std::snprintf(number, sizeof number, "%2d:", cell);
  return std::string(blanks, ' ') + number;
}

}  // namespace

std::string ListingHeaderLine(const std::string& fileName) {
  std::string line = "      KVIRO  DECIMAL ";
  // The text before the name is 21 characters, so a name of up to 23 is padded to end at 44; a
  // longer one starts at column 22 and loses what exceeds 59 characters.
  if (fileName.size() < kHeaderNameField) line.append(kHeaderNameField - fileName.size(), ' ');
  line += fileName;
  if (line.size() > kLineLimit) line.resize(kLineLimit);
  return line;
}

std::string ListingRuleLine() {
  return "      " + std::string(39, '=');
}

// Row must stay below 50 because row + 50 indexes memory. The number pieces take 9 + 3 = 12 and 13
// + 3 = 16 columns.
std::string ListingCellLine(const MachineState& state, int row) {
  return CellNumber(9, row) + FormatCellField(state.memory[row]) + CellNumber(13, row + 50) +
         FormatCellField(state.memory[row + 50]);
}

std::vector<std::string> ListingLines(const MachineState& state, const std::string& fileName) {
  std::vector<std::string> lines;
  lines.emplace_back();
  lines.push_back(ListingHeaderLine(fileName));
  lines.push_back(ListingRuleLine());
  for (int i = 0; i < kListingLeadingBlankLines; ++i) lines.emplace_back();
  for (int row = 0; row < kListingRows; ++row) lines.push_back(ListingCellLine(state, row));
  for (int i = 0; i < kListingClosingBlankLines; ++i) lines.emplace_back();
  return lines;
}

}  // namespace kviro
