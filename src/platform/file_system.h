// The file layer standing in for the DOS file system on POSIX: text files with I/O result codes,
// case-insensitive path resolution, directory search with masks, and the current directory.
// Names and paths given to and returned by these functions are in code page 865, the screen's
// character set, with "/" or "\" as separators; the system sees them as UTF-8 with "/".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kviro {

// What became of a file operation; the values are the DOS I/O result codes.
enum class IoResult {
  Ok = 0,
  FileNotFound = 2,  // the directory exists, the file does not
  PathNotFound = 3,  // a directory on the path is missing or not a directory
  AccessDenied = 5,  // any other failure: no permission, a directory as a file...
  WriteFault = 29,
};

// A text file open for reading (buffered) or being written: into a temporary file that replaces
// the target when committed, or, where that cannot be, in place when committed.
struct TextFile {
  int fd = -1;
  bool forWriting = false;
  std::string path;      // the file opened, or the target of a write
  std::string tempPath;  // the temporary file written
  unsigned char buffer[65536];
  size_t bufferLength = 0;
  size_t bufferPos = 0;
  bool atEnd = false;
  bool failed = false;   // a read or write error happened
  bool inPlace = false;  // the target itself is written when committed
  std::string oldBytes;  // in place: the target's bytes before, put back should the write fail
  std::string newBytes;  // in place: what is written when committed
  bool removedOnSignal = false;  // RemoveTemporaryOnSignal came first: the temporary is noted
};

// Makes a system directory the program's whole file system: "/" in the program's paths is
// that directory, ".." at its top stays there, the current directory is shown below it, and
// no path the program gives leads out of it. "" (the start) is the system's own root. Inside
// such a root the host's own files (names beginning ".kviro-") are neither listed, found,
// read nor written through the program's paths.
void SetFileRoot(const std::string& systemDirectory);

// Resolves a path component by component: the exact name first, else the name in that
// directory that converts exactly to the component and matches it without regard to case
// (SameNameIgnoringCase). Components that match nothing stay as given: a new name. The result
// is the system's form of the path (UTF-8, "/" separators), relative when the path is (absolute
// under SetFileRoot, "." and ".." taken by their meaning).
std::string ResolvePath(const std::string& path);

// The system's form of a program path: "\" becomes "/", code page 865 letters become UTF-8.
std::string SystemPath(std::string_view path);

// A name the system delivered, in the program's form.
struct ProgramNameText {
  std::string name;   // code page 865, with "?" standing in for what did not convert
  bool exact = true;  // every character converted, so the name converts back to its bytes
};

// The program's form of a name the system delivered. Its bytes are decoded as strict UTF-8;
// only characters the code page has at 32..126 and 128..255 convert, so control characters
// (which would act on the screen), characters the code page lacks and bytes that are not UTF-8
// each become a "?". A name that does not convert exactly is shown, never matched by a typed
// name; it is opened through its own bytes (DirectoryEntry::systemName).
ProgramNameText ProgramName(std::string_view systemName);

// Whether two program names are equal, taking the letters a..z and the Danish letters æ, ø and
// å as their capitals; no other character is folded.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// Opens a file for reading.
IoResult OpenTextForReading(const std::string& path, TextFile& file);

// Opens a file for reading by its system path (as SystemPathOfEntry gives it).
IoResult OpenSystemTextForReading(const std::string& systemPath, TextFile& file);

// The next byte of a file open for reading: 0..255, -1 at the end, -2 on a read error.
int ReadFileByte(TextFile& file);

// Starts writing a file; nothing is changed on disk until it is committed. A symbolic link is
// written through to the path it names (a dangling one too, when that path's directory exists;
// a loop of links is refused). The new bytes go to a temporary file in the target's directory
// that takes the old file's permission bits, owner and group (where the system allows) — or,
// for a file with more than one name or in a directory that refuses the temporary file, to the
// existing file itself when committed.
IoResult CreateTextForWriting(const std::string& path, TextFile& file);

// Starts writing a file named by its system path (no resolution), as CreateTextForWriting does.
IoResult CreateSystemTextForWriting(const std::string& systemPath, TextFile& file);

// Writes a text and a CR LF line end through the buffer; returns false when the system reported
// an error (an error of the last buffered bytes shows only in CommitTextFile).
bool WriteTextLine(TextFile& file, std::string_view text);

// Writes bytes as they are through the buffer, as WriteTextLine does without the line end.
bool WriteFileBytes(TextFile& file, std::string_view bytes);

// Finishes a write: flushes, syncs and renames the temporary file over the target, or writes
// the target in place and syncs it. On failure the old file keeps its bytes (in place they are
// written back) and the temporary file is removed.
IoResult CommitTextFile(TextFile& file);

// Called by CommitTextFile once the new bytes are whole on the disk, before they count as
// committed: with the target's system path and the file that holds the new bytes (the
// temporary file before it is renamed over the target, or the target itself when written in
// place). A result other than Ok fails the commit as a write error: the temporary file goes, or
// the old bytes are written back in place. nullptr for none. For a front end that keeps the
// files elsewhere as well: a write is committed only once it is kept there too.
using CommitHook = IoResult (*)(const std::string& targetPath, const std::string& newBytesPath);
extern CommitHook FileCommitHook;

// Gives up a write: removes the temporary file; the target is untouched.
void DiscardTextFile(TextFile& file);

// Closes a file open for reading (a file being written is discarded).
void CloseTextFile(TextFile& file);

// Which file a system path leads to (symbolic links followed).
struct FileIdentity {
  bool exists = false;
  bool regular = false;  // a plain file, not a device, a pipe or a directory
  uint64_t device = 0;
  uint64_t inode = 0;
};

// The identity of the file at a system path; two paths with equal identities name one file.
FileIdentity SystemFileIdentity(const std::string& systemPath);

// Whether two identities are of one existing file.
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// Makes a write beyond the file size limit fail as a write error instead of ending the program.
void IgnoreFileSizeSignal();

// Until ForgetTemporaryOnSignal, every signal that would end the program and can be caught
// (hangup, interrupt, quit, termination, a broken pipe, the user, alarm and CPU-limit signals,
// the program's own faults, the real-time signals) first removes the temporary file of this
// write and then ends the program as the signal would (a signal ignored at start stays
// ignored). For a long write outside the workbench, which has its own. Called before
// CreateSystemTextForWriting, the handlers are there before the temporary file, which is made
// and noted with the signals held back, so that no signal comes between; called after, it
// notes the temporary file made.
void RemoveTemporaryOnSignal(TextFile& file);

// Ends what RemoveTemporaryOnSignal set up for the file (the handlers stay, with nothing to do).
void ForgetTemporaryOnSignal();

// Writes each text over its file as CreateSystemTextForWriting and CommitTextFile do, but as
// one batch: every text goes to a temporary file beside its target (a signal meanwhile removes
// them all), they reach the disk in one sync of their file systems instead of one each, and
// only then replace their targets. A result for each path: AccessDenied when the file could not
// be made, WriteFault when it could not be written (its old file is left as it was).
std::vector<IoResult> WriteSystemTextFiles(const std::vector<std::string>& paths,
                                           const std::vector<std::string>& texts);

// Whether an entry of any kind exists under the (resolved) name.
bool EntryExists(const std::string& path);

// Whether an entry of any kind exists under a system path (a link is an entry itself).
bool SystemEntryExists(const std::string& systemPath);

// The absolute path of the current directory.
std::string GetCurrentDirectoryPath();

// Whether the current directory's path in the program's form leads back to it: every character
// converts exactly and none is a "\" (which the program reads as a separator).
bool CurrentDirectoryConvertsExactly();

// Changes the current directory (case-insensitive resolution); returns true on success.
bool ChangeCurrentDirectory(const std::string& path);

// Changes the current directory to a system path; returns true on success.
bool ChangeToSystemDirectory(const std::string& systemPath);

// Whether a name matches a mask with "*" and "?", ignoring case as SameNameIgnoringCase does;
// "*.*" matches every name. A "?" standing in for what did not convert is matched only by the
// mask's "?" and "*".
bool MatchMask(std::string_view mask, std::string_view name);

struct DirectoryEntry {
  std::string name;        // the program's form (ProgramName), as shown
  std::string systemName;  // the name's own bytes, by which it is opened
  bool isDirectory = false;
};

// The system path of an entry that a search of the directory part of a program path found:
// the directory part resolved, followed by the entry's own bytes.
std::string SystemPathOfEntry(const std::string& directory, const std::string& systemName);

// The entries matching the last component of the search name in the directory it names
// ("." and ".." included when they match), sorted by name without regard to case.
std::vector<DirectoryEntry> SearchDirectory(const std::string& searchName);

// The entries of a directory named by its system path that match a mask, as SearchDirectory
// gives them.
std::vector<DirectoryEntry> SearchSystemDirectory(const std::string& systemDirectory,
                                                  std::string_view mask);

}  // namespace kviro
