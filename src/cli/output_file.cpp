/*
 * Writes a finished block of bytes to a named output, by a way chosen from what the name refers to
 * at that moment. WriteOutputFile asks OutputTargetOf first, then either writes straight to a
 * stream or puts the bytes between CreateSafeOutput and CommitSafeOutput. Those two share the
 * signal registration: a successful create leaves it in place until the commit clears it.
 */
#include "cli/output_file.h"

#include <cstdio>
#include <memory>

namespace kviro::cli {

namespace {

// Writes the bytes to a stream and flushes it; false when that failed.
bool WriteStream(std::FILE* stream, std::string_view bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  // The flush runs even after a short write; fwrite may only have filled the buffer, so a full
  // disk can first show here.
  return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

}  // namespace

OutputTarget OutputTargetOf(const std::string& systemPath) {
  const FileIdentity existing = SystemFileIdentity(systemPath);
  OutputTarget target;
  target.existed = existing.exists;
  // Tested before plainness, or a plain file that standard output was sent to would be replaced.
  // If both streams are one file, standard output wins.
  if (SameFile(existing, SystemFileIdentity("/dev/stdout"))) {
    target.way = OutputWay::WithOutput;
  } else if (SameFile(existing, SystemFileIdentity("/dev/stderr"))) {
    target.way = OutputWay::StandardError;
  } else if (existing.exists && !existing.regular) {
    target.way = OutputWay::Stream;
  }
  return target;
}

IoResult CreateSafeOutput(const std::string& systemPath, TextFile& file) {
  RemoveTemporaryOnSignal(file);
  const IoResult created = CreateSystemTextForWriting(systemPath, file);
  if (created != IoResult::Ok) ForgetTemporaryOnSignal();
  return created;
}

IoResult CommitSafeOutput(TextFile& file) {
  const IoResult committed = CommitTextFile(file);
  // Cleared after the commit, failed or not, so the registration covers the commit itself.
  ForgetTemporaryOnSignal();
  return committed;
}

WrittenOutput WriteOutputFile(const std::string& systemPath, std::string_view bytes) {
  const OutputTarget target = OutputTargetOf(systemPath);
  WrittenOutput written;
  written.replacing = target.existed;
  switch (target.way) {
    case OutputWay::WithOutput:
    case OutputWay::StandardError:
      if (!WriteStream(target.way == OutputWay::WithOutput ? stdout : stderr, bytes)) {
        written.result = OutputResult::WriteFailed;
      }
      return written;
    case OutputWay::Stream: {
      std::FILE* stream = std::fopen(systemPath.c_str(), "w");
      if (stream == nullptr) {
        written.result = OutputResult::CannotCreate;
        return written;
      }
      bool ok = WriteStream(stream, bytes);
      if (std::fclose(stream) != 0) ok = false;
      if (!ok) written.result = OutputResult::WriteFailed;
      return written;
    }
    case OutputWay::Safe:
      break;
  }
  // Set before the create, so CannotCreate is reported with safe true here.
  written.safe = true;
  // The buffer of a file being written is large: on the heap, as the workers' stacks are small.
  const auto file = std::make_unique<TextFile>();
  if (CreateSafeOutput(systemPath, *file) != IoResult::Ok) {
    written.result = OutputResult::CannotCreate;
    return written;
  }
  WriteFileBytes(*file, bytes);
  if (CommitSafeOutput(*file) != IoResult::Ok) written.result = OutputResult::WriteFailed;
  return written;
}

}  // namespace kviro::cli
