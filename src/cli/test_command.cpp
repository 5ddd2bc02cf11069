// `kviro test`: grading programs against a file of test cases.
#include "cli/subcommands.h"

namespace kviro::cli {

int TestCommand(int, char**) {
  return UsageError("test", "ikke klar endnu");
}

}  // namespace kviro::cli
