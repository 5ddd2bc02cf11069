#include "core/path_names.h"

#include "platform/cp865.h"

namespace kviro {

size_t LastComponentStart(std::string_view name, ColonRule colon) {
  const size_t separator = name.find_last_of(colon == ColonRule::Separates ? "/\\:" : "/\\");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

bool IsProgramExtension(std::string_view extension) {
  return SameIgnoringAsciiCase(extension, kProgramExtension);
}

std::string DefaultExtensionOf(std::string_view name) {
  if (name.empty()) return "";
  const size_t start = LastComponentStart(name, ColonRule::Separates);
  if (name.find('.', start) != std::string_view::npos) return "";
  if (name.size() - start > 8) return "";
  return kProgramExtension;
}

SplitName SplitPath(const std::string& name) {
  SplitName split;
  const size_t start = LastComponentStart(name, ColonRule::Ordinary);
  split.directory = name.substr(0, start);
  const size_t dot = name.find('.', start);
  if (dot == std::string::npos) {
    split.base = name.substr(start);
  } else {
    split.base = name.substr(start, dot - start);
    split.extension = name.substr(dot);
  }
  return split;
}

std::string WithSlashes(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string CurrentNameOf(const std::string& fullName) {
  const SplitName split = SplitPath(fullName);
  if (split.extension.empty()) return split.base;
  // ".KVR" is left out only where the default extension gives it back: a base whose last part
  // (behind a ":") is longer than 8 characters keeps it, or the name would lead to another file.
  const size_t lastPart = split.base.size() - LastComponentStart(split.base, ColonRule::Separates);
  if (IsProgramExtension(split.extension) && lastPart <= 8) return split.base;
  return split.base + split.extension;
}

}  // namespace kviro
