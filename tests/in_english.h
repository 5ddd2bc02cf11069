// English for the length of a scope: the language is global, so a test that chooses English
// puts Danish back when it ends, however it ends.
#pragma once

#include "core/texts.h"

namespace kviro::test {

// Chooses English while it lives and Danish again when it goes.
struct InEnglish {
  InEnglish() { SetLanguage("en"); }
  ~InEnglish() { SetLanguage("da"); }
  InEnglish(const InEnglish&) = delete;
  InEnglish& operator=(const InEnglish&) = delete;
};

}  // namespace kviro::test
