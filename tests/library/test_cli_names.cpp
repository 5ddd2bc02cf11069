// Command-line names that the code page cannot hold: a program is read through its own bytes,
// never through the stand-ins that would name another file, and no such name is saved under
// its stand-ins.
#include <filesystem>
#include <string>

#include "cli/program_load.h"
#include "cli_helpers.h"

namespace kviro::test {
namespace {

const std::string kLatinAe = "\xc6";  // Æ in Latin-1: no UTF-8
const std::string kLatinOe = "\xd8";  // Ø in Latin-1

class CliNames : public CliTest {};

TEST_F(CliNames, AProgramIsReadThroughItsOwnBytes) {
  // ÆBLE.KVR and ØBLE.KVR in Latin-1: both "?BLE.KVR" in the code page.
  Program("ONE.KVR", "UD 10\nSTOP\n@ 10\n1\n");
  Program("TWO.KVR", "UD 10\nSTOP\n@ 10\n2\n");
  Program("?BLE.KVR", "UD 10\nSTOP\n@ 10\n3\n");
  std::filesystem::rename(dir_ / "ONE.KVR", dir_ / (kLatinAe + "BLE.KVR"));
  std::filesystem::rename(dir_ / "TWO.KVR", dir_ / (kLatinOe + "BLE.KVR"));
  const Ran second = Kviro("run '" + kLatinOe + "BLE.KVR'");
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "2\n");
  const Ran first = Kviro("run '" + kLatinAe + "BLE'");  // ".KVR" added as Load does
  EXPECT_EQ(first.out, "1\n") << first.err;
  const Ran literal = Kviro("run '?BLE.KVR'");
  EXPECT_EQ(literal.out, "3\n") << literal.err;
}

TEST_F(CliNames, ANameTheCodePageCannotHoldIsNotSavedUnderItsStandIns) {
  Program("ONE.KVR", "UD 10\nSTOP\n@ 10\n1\n");
  Write("?X.KVR", "keep");
  // Saved under the name's own bytes, as the command line gave them.
  const Ran ran = Kviro("run ONE.KVR --save '" + kLatinAe + "X.KVR'");
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ReadAll(dir_ / "?X.KVR"), "keep");
  EXPECT_EQ(ReadAll(dir_ / (kLatinAe + "X.KVR")).substr(0, 20), "KVIRO DECIMAL\r\n0 2\r\n");
}

TEST(ArgumentPath, ControlCharactersNeverReachTheScreen) {
  // The workbench started with a program shows this name on its information line.
  EXPECT_EQ(cli::ArgumentPath("NL\nX\a.KVR"), "NL?X?.KVR");
  EXPECT_EQ(cli::ArgumentPath("sub/prog.kvr"), "sub/prog.kvr");
}

}  // namespace
}  // namespace kviro::test
