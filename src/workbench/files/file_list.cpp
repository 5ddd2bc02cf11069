#include "workbench/files/file_list.h"

#include <algorithm>
#include <vector>

#include "platform/cp865.h"
#include "platform/file_system.h"
#include "platform/keys.h"
#include "workbench/screen/keyboard.h"
#include "workbench/screen/screen_services.h"

namespace kviro {

FileEntryList FileEntries;

namespace {

constexpr int kFieldWidth = 12;    // the right-aligned field of one entry
constexpr int kIndicatorRow = 15;  // the list box's bottom frame row
constexpr int kIndicatorColumn = 31;
constexpr int kGridTop = 3, kGridBottom = 13;
constexpr int kGridLeft = 4, kGridRight = 42;  // a 13-column directory entry reaches column 42

// The box column of grid column `column` (1..3).
int FieldColumn(int column) {
  return (column - 1) * 13 + kGridLeft;
}

// The box row of grid row `row` (1..11).
int FieldRow(int row) {
  return row - 1 + kGridTop;
}

// Writes entry `index` right-aligned in the field at grid position (row, column).
void WriteEntry(int index, int row, int column) {
  std::string label = EntryLabel(FileEntries.entries[index]);
  if (static_cast<int>(label.size()) < kFieldWidth)
    label.insert(0, kFieldWidth - label.size(), ' ');
  WriteAt(FieldColumn(column), FieldRow(row), label);
}

// Writes entries first..first+shown on the grid, in the current colours.
void WritePage(int first, int shown) {
  for (int k = 0; k <= shown; ++k) WriteEntry(first + k, k / 3 + 1, k % 3 + 1);
}

// Blanks the grid area of the list box.
void ClearGrid() {
  const std::string blanks(kGridRight - kGridLeft + 1, ' ');
  for (int row = kGridTop; row <= kGridBottom; ++row) WriteAt(kGridLeft, row, blanks);
}

// Writes one of the page indicators over the bottom frame line.
void WriteIndicator(const char* utf8) {
  WriteAt(kIndicatorColumn, kIndicatorRow, Cp(utf8));
}

// The indicator of the first page, when more pages follow.
void WriteFirstPageIndicator() {
  WriteIndicator("─────── A4 ");
}

// The indicator of a page after the first: a middle page or the last one.
void WriteLaterPageIndicator(bool morePagesFollow) {
  WriteIndicator(morePagesFollow ? "──── A3/A4 " : "─────── A3 ");
}

// Reads a key; an extended key gives its scan code in place of the zero prefix, so that the
// letters with the same codes act as the arrow and page keys.
uint8_t ReadPickerKey() {
  return ReadWholeKey().code;
}

}  // namespace

void SetFileEntry(int index, const std::string& text) {
  FileEntries.entries[index] = text.substr(0, kFileEntryLength);
  FileEntries.systemNames[index].clear();
}

void BuildFileEntries(const std::string& searchName, bool withParent) {
  FileEntries.last = -1;
  const std::vector<DirectoryEntry> found = SearchDirectory(searchName);
  size_t next = 0;
  while (next < found.size() && FileEntries.last < kMaxListedNames - 1) {
    const DirectoryEntry& entry = found[next++];
    if (entry.name == "." || entry.name == "..") continue;
    ++FileEntries.last;
    SetFileEntry(FileEntries.last, entry.isDirectory ? entry.name + "/" : entry.name);
    FileEntries.systemNames[FileEntries.last] = entry.systemName;
  }
  if (withParent && CurrentDirectory != "/") SetFileEntry(++FileEntries.last, kParentEntry);
  if (next < found.size()) SetFileEntry(++FileEntries.last, kMoreEntries);
}

std::string EntryLabel(const std::string& entry) {
  const bool directory = !entry.empty() && entry.back() == '/';
  std::string name = directory ? entry.substr(0, entry.size() - 1) : entry;
  if (static_cast<int>(name.size()) > kFieldWidth) name = name.substr(0, kFieldWidth - 1) + "~";
  return directory ? name + "/" : name;
}

namespace {

// Shows the next page when there is one: its entries and its indicator. Returns whether it did.
bool TurnToNextPage(int& first, int& shown) {
  if (first + kPageEntries - 1 >= FileEntries.last) return false;
  first += kPageEntries;
  shown = std::min(FileEntries.last - first, kPageEntries - 1);
  ClearGrid();
  WritePage(first, shown);
  WriteLaterPageIndicator(first + kPageEntries - 1 < FileEntries.last);
  return true;
}

// Shows the previous page when there is one (always a full page). Returns whether it did.
bool TurnToPreviousPage(int& first, int& shown) {
  if (first == 0) return false;
  first -= kPageEntries;
  shown = kPageEntries - 1;
  ClearGrid();
  WritePage(first, shown);
  if (first > 0) {
    WriteLaterPageIndicator(true);
  } else {
    WriteFirstPageIndicator();
  }
  return true;
}

}  // namespace

int PickFile() {
  SetAndRememberColours(CurrentPalette.ListBox);
  int first = 0, row = 1, column = 1;
  int shown = std::min(FileEntries.last, kPageEntries - 1);
  int lastRow = shown / 3 + 1, lastColumn = shown % 3 + 1;
  if (FileEntries.last > kPageEntries - 1) WriteFirstPageIndicator();
  WritePage(first, shown);
  SetColours(CurrentPalette.InputField);
  WriteEntry(0, 1, 1);
  RestoreColours();

  uint8_t key = 0;
  do {
    int previousRow = row, previousColumn = column;
    key = ReadPickerKey();
    switch (key) {
      case kScanLeft:
        if (column > 1) {
          --column;
        } else if (row > 1) {
          --row;
          column = 3;
        }
        break;
      case kScanRight:
        if (row == lastRow) {
          if (column < lastColumn) ++column;
        } else if (column == 3) {
          ++row;
          column = 1;
        } else {
          ++column;
        }
        break;
      case kScanUp:
        if (row > 1) --row;
        break;
      case kScanDown:
        if (row < lastRow - 1 || (row == lastRow - 1 && column <= lastColumn)) ++row;
        break;
      case kScanPgDn:
        if (TurnToNextPage(first, shown)) {
          lastRow = shown / 3 + 1;
          lastColumn = shown % 3 + 1;
          if (row > lastRow) {
            row = lastRow;
            column = lastColumn;
          } else if (row == lastRow && column > lastColumn) {
            column = lastColumn;
          }
          previousRow = row;
          previousColumn = column;
        }
        break;
      case kScanPgUp:
        if (TurnToPreviousPage(first, shown)) {
          lastRow = 11;
          lastColumn = 3;
        }
        break;
      case kKeyEnter:
      case kKeyEsc:
        break;
      default:
        Beep();
        break;
    }
    WriteEntry(first + (previousRow - 1) * 3 + previousColumn - 1, previousRow, previousColumn);
    SetColours(CurrentPalette.InputField);
    WriteEntry(first + (row - 1) * 3 + column - 1, row, column);
    RestoreColours();
  } while (key != kKeyEnter && key != kKeyEsc);
  RestoreColours();
  return key == kKeyEsc ? -1 : first + (row - 1) * 3 + column - 1;
}

void ShowListing() {
  SetAndRememberColours(CurrentPalette.ListBox);
  int first = 0;
  int shown = std::min(FileEntries.last, kPageEntries - 1);
  if (FileEntries.last > kPageEntries - 1) WriteFirstPageIndicator();
  WritePage(first, shown);
  for (;;) {
    const uint8_t key = ReadPickerKey();
    if (key == kKeyEnter || key == kKeyEsc) break;
    if (key == kScanPgDn) {
      TurnToNextPage(first, shown);
    } else if (key == kScanPgUp) {
      TurnToPreviousPage(first, shown);
    } else {
      Beep();
    }
  }
  RestoreColours();
}

}  // namespace kviro
