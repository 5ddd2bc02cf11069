// The workbench glyphs: the arrow installed at code 239 at start-up, and codes 224..239 put
// back as they were found when the program ends.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/console.h"
#include "workbench/host/host_services.h"

namespace kviro::test {
namespace {

class WorkbenchGlyphs : public ::testing::Test {
 protected:
  void SetUp() override { savedKind_ = HostDisplayKind; }
  void TearDown() override { HostDisplayKind = savedKind_; }
  DisplayKind savedKind_ = 0;
};

TEST_F(WorkbenchGlyphs, ArrowRowsFollowTheDisplayKind) {
  const GlyphPattern coarse = {0x00FF, 0xF0FF, 0xC0FF, 0xA0FF, 0x90FF, 0x08FF, 0x04FF, 0x00FF,
                               0x00FF, 0x00FF, 0x00FF, 0x00FF, 0x00FF, 0x00FF, 0x00FF, 0x00FF};
  const GlyphPattern fine = {0x00FF, 0x00FF, 0xF8FF, 0xF0FF, 0xF0FF, 0x98FF, 0x0CFF, 0x06FF,
                             0x03FF, 0x01FF, 0x00FF, 0x00FF, 0x00FF, 0x00FF, 0x00FF, 0x00FF};
  struct Case {
    DisplayKind kind;
    const GlyphPattern* arrow;
  };
  const Case cases[] = {{0, &coarse}, {1, &coarse}, {2, &fine}, {3, &fine}, {255, &fine}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    HostDisplayKind = c.kind;
    RunScript(KeyScript());
    EXPECT_EQ(Console.glyphs[239], *c.arrow);
    for (int code = 224; code < 239; ++code) {
      EXPECT_EQ(Console.glyphs[code], OriginalGlyph(code)) << "code " << code;
    }
  }
}

TEST_F(WorkbenchGlyphs, RestoreGivesBackWhatInstallFound) {
  ConsoleReset();
  GlyphPattern found{};
  found[3] = 0x1234;
  WriteGlyph(230, found);  // a code already changed by someone else
  HostDisplayKind = 0;
  InstallGlyphs();
  WriteGlyph(231, GlyphPattern{});  // changed after the install
  RestoreGlyphs();
  EXPECT_EQ(Console.glyphs[230], found);
  for (int code = 224; code <= 239; ++code) {
    if (code == 230) continue;
    EXPECT_EQ(Console.glyphs[code], OriginalGlyph(code)) << "code " << code;
    EXPECT_EQ(Console.glyphStandIn[code], 0U) << "code " << code;
  }
}

}  // namespace
}  // namespace kviro::test
