// The lines of the printed listing as a function of the machine state and the file name.
#include <gtest/gtest.h>

#include <string>

#include "core/listing_lines.h"

namespace kviro {
namespace {

TEST(ListingLines, FiftyNineLinesWithHeaderRuleAndCellLines) {
  MachineState s;
  s.memory[5] = 12;
  s.memory[55] = -7;
  s.memory[99] = -9999;
  const auto lines = ListingLines(s, "PROG");
  ASSERT_EQ(lines.size(), 59u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "      KVIRO  DECIMAL " + std::string(19, ' ') + "PROG");
  EXPECT_EQ(lines[1].size(), 44u);
  EXPECT_EQ(lines[2], "      " + std::string(39, '='));
  for (int i : {3, 4, 5, 56, 57, 58}) EXPECT_EQ(lines[i], "") << i;
  EXPECT_EQ(lines[6], std::string(10, ' ') + "0:   0000" + std::string(13, ' ') + "50:   0000");
  EXPECT_EQ(lines[11], std::string(10, ' ') + "5:   0012" + std::string(13, ' ') + "55:  -0007");
  EXPECT_EQ(lines[55], std::string(9, ' ') + "49:   0000" + std::string(13, ' ') + "99:  -9999");
  for (int i = 6; i < 56; ++i) EXPECT_EQ(lines[i].size(), 42u) << i;
}

TEST(ListingLines, HeaderWithEmptyLongAndOverlongNames) {
  // The name is right-aligned in 23 columns behind a 21-column heading, 44 in all. A longer name
  // widens the line until the length stops at 80, which leaves 59 columns for the name.
  EXPECT_EQ(ListingHeaderLine(""), "      KVIRO  DECIMAL " + std::string(23, ' '));
  EXPECT_EQ(ListingHeaderLine(std::string(23, 'N')),
            "      KVIRO  DECIMAL " + std::string(23, 'N'));
  EXPECT_EQ(ListingHeaderLine(std::string(100, 'N')).size(), 80u);
}

TEST(ListingLines, PiecesCutACellLineIntoNumbersAndValues) {
  MachineState s;
  s.memory[3] = 850;
  const std::string line = ListingCellLine(s, 3);
  // Each piece end is the offset just past its piece: the first is 12 (10 blanks and "3:"), and
  // the fourth equals the line length of 42.
  EXPECT_EQ(line.substr(0, kListingPieceEnds[0]), std::string(10, ' ') + "3:");
  EXPECT_EQ(line.substr(kListingPieceEnds[0], 7), "   0850");
  EXPECT_EQ(kListingPieceEnds[3], line.size());
}

}  // namespace
}  // namespace kviro
