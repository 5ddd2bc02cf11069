// The lines of the printed listing, made from a machine state and a file name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/machine_state.h"

namespace kviro {

constexpr int kListingRows = kMemoryCells / 2;  // cell lines: cells i and i + 50 side by side
constexpr int kListingLeadingBlankLines = 3;    // after the rule line
constexpr int kListingClosingBlankLines = 3;
constexpr size_t kListingHeaderIndex = 1;     // the header among ListingLines
constexpr size_t kListingFirstCellIndex = 6;  // the first cell line among ListingLines

// Where a cell line is cut into the pieces the printer is given one at a time: the left number,
// the left value, the right number and the right value (each end is the next piece's start).
constexpr size_t kListingPieceEnds[4] = {12, 19, 35, 42};

// The header: "      KVIRO  DECIMAL ", the file name ending in column 44, cut to 80 characters.
std::string ListingHeaderLine(const std::string& fileName);

// The 45-character rule under the header: 6 blanks and 39 "=".
std::string ListingRuleLine();

// The 42-character line of cells row and row + 50 (row 0..49).
std::string ListingCellLine(const MachineState& state, int row);

// The whole listing as printed, 59 lines without their line ends: an empty line, the header, the
// rule, three empty lines, the 50 cell lines and three empty lines.
std::vector<std::string> ListingLines(const MachineState& state, const std::string& fileName);

}  // namespace kviro
