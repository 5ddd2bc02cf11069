// English for the length of a scope: the language is global, so a test that chooses English
// puts Danish back when it ends, however it ends.
#pragma once

#include "core/texts.h"

namespace kviro::test {

// Chooses Danish again when it goes, whatever language was chosen meanwhile.
struct DanishAfterwards {
  DanishAfterwards() = default;
  ~DanishAfterwards() { SetLanguage("da"); }
  DanishAfterwards(const DanishAfterwards&) = delete;
  DanishAfterwards& operator=(const DanishAfterwards&) = delete;
};

// Chooses English while it lives and Danish again when it goes.
struct InEnglish : DanishAfterwards {
  InEnglish() { SetLanguage("en"); }
};

}  // namespace kviro::test
