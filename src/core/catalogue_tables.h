// The tables the catalogues po/*.po are turned into when the program is built
// (scripts/po-tables writes their definitions).
#pragma once

#include <string_view>

namespace kviro {

// One translated text: the Danish text (after its context and "\x04" when it has one) and the
// text in the catalogue's language.
struct CatalogueEntry {
  std::string_view key;
  const char* text;
};

// One language's catalogue, its entries sorted by the bytes of their keys.
struct Catalogue {
  std::string_view code;
  std::string_view name;
  const CatalogueEntry* entries;
  int count;
};

extern const Catalogue kCatalogues[];
extern const int kCatalogueCount;

}  // namespace kviro
