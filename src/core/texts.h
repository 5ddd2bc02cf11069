// The program's texts in the language chosen: every text a user reads is written in Danish in
// the source and looked up in the catalogue of the language chosen (po/*.po, turned into tables
// when the program is built). Danish needs no catalogue.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Marks a Danish text in a table for the catalogue; it is translated with Tr where it is used.
#define N_(text) text

namespace kviro {

// One language the program speaks.
struct LanguageInfo {
  std::string_view code;  // "da", "en", ...
  std::string_view name;  // the language's own name for itself: "Dansk", "English", ...
};

// The languages there are, Danish (the source language) first.
std::vector<LanguageInfo> Languages();

// The codes of the languages there are, as "da, en".
std::string LanguageList();

// Whether code names a language there is.
bool KnownLanguage(std::string_view code);

// Chooses the language of every text from now on; false (and no change) for an unknown code.
bool SetLanguage(std::string_view code);

// The code of the language chosen now ("da" until one is chosen).
std::string_view CurrentLanguage();

// The language a start without --lang takes: KVIRO_LANG when it names a language, else the
// locale's (the first set of LC_ALL, LC_MESSAGES, LANG), else Danish.
std::string_view LanguageFromEnvironment();

// The text in the language chosen; the Danish text itself when the catalogue has none.
const char* Tr(const char* danish);
std::string_view Tr(std::string_view danish);

// The same for a Danish text that needs a context to be told apart ("menu", ...).
const char* TrC(const char* context, const char* danish);

// The text for a count: its singular (context "1") when the count is exactly 1.
template <typename Count>
const char* TrN(const char* danish, Count count) {
  return count == 1 ? TrC("1", danish) : Tr(danish);
}

// A text in every language that has it, Danish first: to know a text written in any of them.
std::vector<std::string_view> TextInEveryLanguage(const char* danish);

// Fills the places %1..%9 of a text with values in order; "%%" stands for one "%".
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values);

// One piece of a text with places: a run of text, or a place to fill.
struct TextPiece {
  std::string text;  // the run, "%%" read as "%" ("" for a place)
  int place = 0;     // 1..9 for the place %1..%9, 0 for a run
};

// A text's runs and places in order, as Fill reads them (runs next to each other joined).
std::vector<TextPiece> TextPieces(std::string_view text);

}  // namespace kviro
