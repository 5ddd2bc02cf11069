#include "platform/file_system.h"
#include "unistd.h"

namespace kviro {

std::string ResolvePath(const std::string& path) { return path; }

int OpenTextForReading(const std::string&, TextFile&) { return kIoFileNotFound; }

int ReadFileByte(TextFile&) { return -1; }

int CreateTextForWriting(const std::string&, TextFile&) { return kIoAccessDenied; }

bool WriteTextLine(TextFile&, std::string_view) { return false; }

int CommitTextFile(TextFile&) { return kIoWriteFault; }

void DiscardTextFile(TextFile&) {}

void CloseTextFile(TextFile&) {}

bool EntryExists(const std::string&) { return false; }

std::string GetCurrentDirectoryPath() { char buf[4096]; return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/"); }

bool ChangeCurrentDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

bool MatchMask(std::string_view, std::string_view) { return false; }

std::vector<DirectoryEntry> SearchDirectory(const std::string&) { return {}; }

}  // namespace kviro
