// The page's own texts and its language: the page asks the workbench's catalogue for every text
// it shows (web/texts.js), so that the page and the workbench speak the same language from the
// same tables. Plain exports, called as Module._kviro_NAME(...) between key waits; texts are
// UTF-8 with a closing 0, handed in from the text buffer or kviro_alloc.
//
//   int kviro_set_language(const char* code)
//     Chooses the language of every text from now on ("da", "en", ...); 0 for an unknown code.
//   const char* kviro_language()
//     The code of the language chosen now.
//   const char* kviro_languages()
//     The languages there are, one a line: the code, a tab and the language's own name.
//   const char* kviro_text(const char* danish)
//     A Danish text of the page in the language chosen.
//   const char* kviro_text_places(const char* text)
//     A text with places as a JSON array of its pieces: a string for each run of text, a number
//     1..9 for each place to fill ("%%" is a "%" in a string), as Fill reads them.
#include <emscripten.h>

#include <string>
#include <string_view>

#include "cli/grading.h"
#include "core/texts.h"

namespace kviro {

namespace {

// A text as the JSON array of its runs of text and its places.
std::string TextPiecesJson(std::string_view text) {
  std::string json = "[";
  for (const TextPiece& piece : TextPieces(text)) {
    if (json.size() > 1) json += ',';
    json += piece.place == 0 ? cli::JsonString(piece.text) : std::to_string(piece.place);
  }
  return json + ']';
}

}  // namespace

}  // namespace kviro

extern "C" {

EMSCRIPTEN_KEEPALIVE int kviro_set_language(const char* code) {
  return code != nullptr && kviro::SetLanguage(code) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* kviro_language() {
  static std::string code;
  code = kviro::CurrentLanguage();
  return code.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* kviro_languages() {
  static std::string lines;
  lines.clear();
  for (const kviro::LanguageInfo& language : kviro::Languages()) {
    lines += language.code;
    lines += '\t';
    lines += language.name;
    lines += '\n';
  }
  return lines.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* kviro_text(const char* danish) {
  return danish != nullptr ? kviro::Tr(danish) : "";
}

EMSCRIPTEN_KEEPALIVE const char* kviro_text_places(const char* text) {
  static std::string pieces;
  pieces = kviro::TextPiecesJson(text != nullptr ? text : "");
  return pieces.c_str();
}

}  // extern "C"
