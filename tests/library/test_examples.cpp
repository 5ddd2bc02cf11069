// The example programs: each program file is what its source assembles to, each passes its
// case file, and the faulty one shows every verdict once.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_helpers.h"

namespace kviro::test {
namespace {

namespace fs = std::filesystem;

// Commands run in the fixture's own folder dir_, so what they write stays out of the examples.
class Examples : public CliTest {
 protected:
  // KVIRO_SOURCE_DIR must be set in the environment of the test; the examples are read from the
  // source tree itself.
  fs::path Folder() const { return fs::path(std::getenv("KVIRO_SOURCE_DIR")) / "examples"; }
  // The base names of the sources.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder())) {
      if (entry.path().extension() == ".kvs") names.push_back(entry.path().stem().string());
    }
    // A directory is listed in no fixed order; sorting makes every run go through the programs in
    // the same one.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Examples, EachProgramFileIsWhatItsSourceAssemblesTo) {
  const std::vector<std::string> names = Names();
  // The programs a teacher is promised; more may be added.
  for (const char* promised :
       {"sum", "down", "multiply", "larger", "fact", "gcd", "primes", "wrong"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), promised), names.end()) << promised;
  }
  for (const std::string& name : names) {
    const fs::path source = Folder() / (name + ".kvs");
    // The single quotes keep a path with blanks together as one argument. The output name is
    // relative and so lands in dir_.
    const Ran ran = Kviro("asm '" + source.string() + "' -o OUT.KVR");
    // Must stop the test: every round writes the same OUT.KVR, so after a failed one the file of
    // the previous program would be compared.
    ASSERT_EQ(ran.status, 0) << name << "\n" << ran.err;
    EXPECT_EQ(ReadAll(dir_ / "OUT.KVR"), ReadAll(Folder() / (name + ".KVR"))) << name;
  }
}

// The length is that of the name without its extension; "multiply" uses all 8 characters.
TEST_F(Examples, EachNameIsOneLoadAndSaveCompleteWithTheExtension) {
  // The workbench adds ".KVR" to a typed name of at most 8 characters only.
  for (const std::string& name : Names()) EXPECT_LE(name.size(), 8u) << name;
}

TEST_F(Examples, EachProgramPassesItsCases) {
  for (const std::string& name : Names()) {
    // This one fails by design and has its own test below.
    if (name == "wrong") continue;
    const fs::path base = Folder() / name;
    const Ran ran = Kviro("test '" + base.string() + ".cases' '" + base.string() + ".KVR'");
    EXPECT_EQ(ran.status, 0) << name << "\n" << ran.out << ran.err;
    // The blank before the 0 matters: without it "10 fejlet" would match as well.
    EXPECT_NE(ran.out.find(" 0 fejlet\n"), std::string::npos) << ran.out;
  }
}

TEST_F(Examples, TheFaultyProgramShowsEachVerdictOnce) {
  // The report names a program as it was given on the command line, so the files are copied and
  // named without a folder; the expected text then holds no path that varies between machines.
  fs::copy_file(Folder() / "wrong.KVR", dir_ / "wrong.KVR");
  fs::copy_file(Folder() / "wrong.cases", dir_ / "wrong.cases");
  const Ran ran = Kviro("test wrong.cases wrong.KVR");
  // Status 1 tells of cases that failed.
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.out,
            "wrong.KVR: 2 af 9 bestået\n"
            "  linje 4 \"forkert output: fik 8\": forkert output: ventede 7, fik 8\n"
            "  linje 5 \"forkert indhold: s (celle 18) skrives ikke for negative a\": rigtigt "
            "output, men forkert indhold efter kørslen: celle 18 ventede -3, fik 0\n"
            "  linje 6 \"input slipper op ved andet IND\": input slap op ved IND 17 i celle 4 "
            "(efter 1 tal)\n"
            "  linje 7 \"for meget input: 9 læses ikke\": for meget input: 1 tal blev ikke "
            "læst\n"
            "  linje 8 \"division med 0, som ikke var ventet\": division med 0, som ikke var "
            "ventet (output før: intet)\n"
            "  linje 9 \"stoppet ved grænsen: løkke\": stoppet efter 5 skridt, før grænsen på "
            "1000: programmet er i en løkke (samme tilstand hvert 1. skridt); output indtil da: "
            "intet (ventede 1); 1 tal blev ikke læst\n"
            "  linje 10 \"rigtigt output (intet), men stopper ikke\": rigtigt output (intet), men "
            "programmet stoppede ikke: stoppet efter 5 skridt, før grænsen på 1000: programmet "
            "er i en løkke (samme tilstand hvert 1. skridt)\n"
            "2 bestået, 7 fejlet\n");
}

}  // namespace
}  // namespace kviro::test
