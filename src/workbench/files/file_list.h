// The list of directory entries that Load and Dir show, the file picker and the listing, both
// on a grid of 11 rows by 3 columns inside the list box.
#pragma once

#include <cstddef>
#include <string>

namespace kviro {

constexpr int kMaxFileEntries = 129;
// An entry's text is cut to this: room for the longest typed text (80) in front of the longest
// name the system gives (255) and a directory's "/", so that a picked name opens in full.
constexpr size_t kFileEntryLength = 80 + 255 + 1;
constexpr int kMaxListedNames = 126;  // names taken from one directory search
constexpr int kPageEntries = 33;      // entries on one page of the grid

// The entries of one directory search; last is the index of the last entry, -1 when empty.
struct FileEntryList {
  std::string entries[kMaxFileEntries];      // as shown (code page 865)
  std::string systemNames[kMaxFileEntries];  // the name's own bytes for an entry the search
                                             // found, by which it is opened; "" for the others
  int last = -1;
};

extern FileEntryList FileEntries;

// The parent entry and the entry that tells that the search was cut short.
inline const std::string kParentEntry = "../";
inline const std::string kMoreEntries = ">>>>>>";

// Puts a text, cut to the entry length, into entry `index`; it has no system name.
void SetFileEntry(int index, const std::string& text);

// Fills FileEntries from a directory search: directories get "/", "." and ".." are left out;
// the parent entry is added when asked for outside the root; ">>>>>>" ends a list cut short.
void BuildFileEntries(const std::string& searchName, bool withParent);

// How an entry shows in its 12-column field: a longer name as its first 11 characters and "~",
// a directory's "/" kept behind it.
std::string EntryLabel(const std::string& entry);

// Lets the user choose an entry in the list box opened by the caller; returns its number, or -1
// after ESC.
int PickFile();

// Pages through FileEntries in the list box opened by the caller until Enter or ESC.
void ShowListing();

}  // namespace kviro
