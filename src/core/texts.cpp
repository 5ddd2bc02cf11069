/*
 * Translates by using the Danish text itself as the key into the chosen catalogue, and falls back
 * to that Danish text when no entry is found. The choice is one pointer shared by the whole
 * program: SetLanguage sets it, and the Tr functions read it at each call, so texts fetched
 * earlier keep their old language. LanguageFromEnvironment only proposes a code, which takes
 * effect once it is passed to SetLanguage. Places such as %1 are filled after translation, so a
 * catalogue may reorder them.
 */
#include "core/texts.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/catalogue_tables.h"

namespace kviro {

namespace {

constexpr std::string_view kSourceLanguage = "da";  // the language the texts are written in
constexpr std::string_view kSourceLanguageName = "Dansk";

const Catalogue* Chosen = nullptr;  // nullptr: Danish

// The catalogue of a code, or nullptr when there is none.
const Catalogue* CatalogueOf(std::string_view code) {
  for (int i = 0; i < kCatalogueCount; ++i) {
    if (kCatalogues[i].code == code && !code.empty()) return &kCatalogues[i];
  }
  return nullptr;
}

// A catalogue's text for a key, or nullptr.
const char* LookupIn(const Catalogue& catalogue, std::string_view key) {
  const CatalogueEntry* begin = catalogue.entries;
  const CatalogueEntry* end = begin + catalogue.count;
  // The binary search needs the entries sorted by key in string_view order; in a table sorted
  // otherwise, keys would be missed. It stops at the first key not less than the one sought, hence
  // the equality test after it.
  const CatalogueEntry* found = std::lower_bound(
      begin, end, key, [](const CatalogueEntry& e, std::string_view k) { return e.key < k; });
  if (found == end || found->key != key) return nullptr;
  return found->text;
}

// The chosen catalogue's text for a key, or nullptr.
const char* Lookup(std::string_view key) {
  return Chosen == nullptr ? nullptr : LookupIn(*Chosen, key);
}

// The language a locale value such as "en_GB.UTF-8" names, or "" when it names none there is.
std::string_view LanguageOfLocale(std::string_view value) {
  const size_t end = value.find_first_of("_.@");
  const std::string_view code = value.substr(0, end);
  return KnownLanguage(code) ? code : std::string_view();
}

// The value of an environment variable, "" when it is not set.
std::string_view Environment(const char* name) {
  // The view points into the environment's own storage, as may the code LanguageFromEnvironment
  // returns, so it holds only until the variable is changed.
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

}  // namespace

std::vector<LanguageInfo> Languages() {
  std::vector<LanguageInfo> result{{kSourceLanguage, kSourceLanguageName}};
  for (int i = 0; i < kCatalogueCount; ++i) {
    if (kCatalogues[i].code.empty() || kCatalogues[i].code == kSourceLanguage) continue;
    result.push_back({kCatalogues[i].code, kCatalogues[i].name});
  }
  return result;
}

std::string LanguageList() {
  std::string list;
  for (const LanguageInfo& language : Languages()) {
    if (!list.empty()) list += ", ";
    list += language.code;
  }
  return list;
}

bool KnownLanguage(std::string_view code) {
  return code == kSourceLanguage || CatalogueOf(code) != nullptr;
}

bool SetLanguage(std::string_view code) {
  if (code == kSourceLanguage) {
    Chosen = nullptr;
    return true;
  }
  const Catalogue* catalogue = CatalogueOf(code);
  if (catalogue == nullptr) return false;
  Chosen = catalogue;
  return true;
}

std::string_view CurrentLanguage() {
  return Chosen == nullptr ? kSourceLanguage : Chosen->code;
}

std::string_view LanguageFromEnvironment() {
  const std::string_view own = Environment("KVIRO_LANG");
  // Compared whole, without the cut at "_" that locale values get. An unset variable gives "",
  // which is never a known code, and the locale decides.
  if (KnownLanguage(own)) return own;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string_view value = Environment(name);
    if (value.empty()) continue;
    // The first variable that is not empty settles it, even when its language is unknown: the
    // later ones are not tried, and the result is Danish.
    const std::string_view code = LanguageOfLocale(value);
    return code.empty() ? kSourceLanguage : code;
  }
  return kSourceLanguage;
}

const char* Tr(const char* danish) {
  if (Chosen == nullptr) return danish;
  const char* text = Lookup(danish);
  return text == nullptr ? danish : text;
}

std::string_view Tr(std::string_view danish) {
  if (Chosen == nullptr) return danish;
  const char* text = Lookup(danish);
  return text == nullptr ? danish : std::string_view(text);
}

const char* TrC(const char* context, const char* danish) {
  if (Chosen == nullptr) return danish;
  std::string key(context);
  // Context and text are joined by the byte 4, as gettext does, so the key cannot be mistaken for
  // the plain text's. A missing entry gives the Danish, not the translation without context.
  key += '\x04';
  key += danish;
  const char* text = Lookup(key);
  return text == nullptr ? danish : text;
}

std::vector<std::string_view> TextInEveryLanguage(const char* danish) {
  std::vector<std::string_view> texts{danish};
  for (int i = 0; i < kCatalogueCount; ++i) {
    const char* text = LookupIn(kCatalogues[i], danish);
    if (text != nullptr) texts.emplace_back(text);
  }
  return texts;
}

std::vector<TextPiece> TextPieces(std::string_view text) {
  std::vector<TextPiece> pieces;
  // Gives the run to append to, opening a new piece at the start or after a place; this is what
  // joins "%%" with its neighbours.
  const auto run = [&pieces]() -> std::string& {
    if (pieces.empty() || pieces.back().place != 0) pieces.push_back({});
    return pieces.back().text;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '%' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == '%') {
        run() += '%';
        ++i;
        continue;
      }
      // A place is one digit, so "%12" is place 1 followed by the text "2". "%0", "%x" and a "%"
      // at the end stay as written.
      if (next >= '1' && next <= '9') {
        pieces.push_back({"", next - '0'});
        ++i;
        continue;
      }
    }
    run() += ch;
  }
  return pieces;
}

std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(text.size());
  // The text is split before any value goes in, so a "%1" inside a value is left alone. A place
  // beyond the values given adds nothing.
  for (const TextPiece& piece : TextPieces(text)) {
    if (piece.place == 0) {
      out += piece.text;
    } else if (static_cast<size_t>(piece.place) <= values.size()) {
      out += *(values.begin() + (piece.place - 1));
    }
  }
  return out;
}

}  // namespace kviro
