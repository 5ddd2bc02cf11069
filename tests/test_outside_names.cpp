// The names an uploaded file may take in the folder, and which names the workbench takes for one.
#include <gtest/gtest.h>

#include <string>

#include "workbench/files/outside_names.h"

namespace kviro::test {
namespace {

TEST(OutsideNames, EachProblemIsFound) {
  const struct {
    std::string name;
    OutsideNameProblem problem;
  } cases[] = {
      {"FACT.KVR", OutsideNameProblem::None},
      {"Små æøå.kvr", OutsideNameProblem::None},
      {std::string(76, 'G') + ".KVR", OutsideNameProblem::None},
      {"", OutsideNameProblem::Empty},
      {"tab\there.KVR", OutsideNameProblem::ControlCharacter},
      {"\xC2\x85next.KVR", OutsideNameProblem::ControlCharacter},  // U+0085
      {"del\x7F.KVR", OutsideNameProblem::ControlCharacter},
      {"a/b.KVR", OutsideNameProblem::Separator},
      {"a\\b.KVR", OutsideNameProblem::Separator},
      {".KVR", OutsideNameProblem::LeadingDot},
      {".hidden.KVR", OutsideNameProblem::LeadingDot},
      {" lead.KVR", OutsideNameProblem::OuterBlank},
      {"\xC2\xA0lead.KVR", OutsideNameProblem::OuterBlank},  // a no-break space
      {"notes.txt", OutsideNameProblem::NotProgram},
      {"fact.KVR.txt", OutsideNameProblem::NotProgram},
      {"KVR", OutsideNameProblem::NotProgram},
      {"日本.KVR", OutsideNameProblem::ForeignCharacter},
      {"\xE2\x80\xAE"
       "evil.KVR",
       OutsideNameProblem::ForeignCharacter},                      // U+202E
      {"\xE2\x98\xBA.KVR", OutsideNameProblem::ForeignCharacter},  // a glyph of the bytes below 32
      {"bad\xFF.KVR", OutsideNameProblem::ForeignCharacter},       // not UTF-8
      {std::string(77, 'L') + ".KVR", OutsideNameProblem::TooLong},
      {std::string(76, 'L') + "æ.KVR", OutsideNameProblem::TooLong},  // characters, not bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckOutsideName(c.name), c.problem) << "\"" << c.name << "\"";
  }
}

TEST(OutsideNames, TheWorkbenchFoldsDanishLettersAndAsciiOnly) {
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"fact.KVR", "FACT.kvr", true},
      {"æble.KVR", "ÆBLE.KVR", true},
      {"Små.KVR", "SMÅ.KVR", true},
      {"café.KVR", "CAFÉ.KVR", false},  // é has no capital in the workbench's folding
      {"a.KVR", "b.KVR", false},
      {"bad\xFF.KVR", "bad\xFF.KVR", true},   // the same bytes
      {"bad\xFF.KVR", "BAD\xFF.KVR", false},  // a name that does not convert matches only itself
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameOutsideName(c.a, c.b), c.same) << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace kviro::test
