// Splitting a file name into directory part, base name and extension.
#pragma once

#include <string>
#include <string_view>

namespace kviro {

inline constexpr char kProgramExtension[] = ".KVR";  // what program files are called
inline constexpr char kProgramMask[] = "*.KVR";      // the mask that lists them

// Whether a ":" ends a directory part: for the rule of the default extension it does (a drive's
// colon); for opening files it is an ordinary character of a name.
enum class ColonRule { Ordinary, Separates };

// Where the last component of a name starts: behind its last "/" or "\", and behind a ":"
// too where the rule says so (0 when there is none).
size_t LastComponentStart(std::string_view name, ColonRule colon);

// Whether an extension is ".KVR" in any letter case.
bool IsProgramExtension(std::string_view extension);

// ".KVR" when the name's last component (behind "/", "\" or ":") has no dot and at most 8
// characters, else "".
std::string DefaultExtensionOf(std::string_view name);

struct SplitName {
  std::string directory;  // up to and including the last separator ("/" or "\")
  std::string base;       // the last component up to its first "."
  std::string extension;  // from that "." to the end, the dot included
};

// Splits a name at its last "/" or "\" and the first "." of the last component; a colon is
// an ordinary character of a name.
SplitName SplitPath(const std::string& name);

// A "\" typed by the user stands for the separator "/".
std::string WithSlashes(std::string path);

// The name as CurrentFileName keeps it: base name, plus the extension unless it is empty or
// ".KVR" that the default extension gives back (a base of at most 8 characters behind any ":").
std::string CurrentNameOf(const std::string& fullName);

}  // namespace kviro
