#include "core/program_file.h"

#include <string>

#include "core/texts.h"
#include "core/value_formats.h"

namespace kviro {

namespace {

constexpr int kCtrlZ = 26;
constexpr size_t kHeaderCounted = 80;  // only the header line's first 80 characters count
const char* const kHeader = "KVIRO DECIMAL";

// Reading position in a program file: one byte of look-ahead over a byte source that
// delivers 0..255, -1 at the end and -2 on a read error.
struct RecordReader {
  int (*next)(void* context) = nullptr;
  void* context = nullptr;
  int pending = -3;  // the byte looked at but not taken; -3 when none
  bool ended = false;
  bool ioFailed = false;  // the system reported a read error
  bool badToken = false;  // a number's token was not a number
};

// The next byte without taking it; -1 at the end (the physical end, CTRL-Z or a read error).
int Peek(RecordReader& r) {
  if (r.ended) return -1;
  if (r.pending == -3) {
    const int c = r.next(r.context);
    if (c == -2) r.ioFailed = true;
    if (c < 0 || c == kCtrlZ) {
      r.ended = true;
      return -1;
    }
    r.pending = c;
  }
  return r.pending;
}

// Takes the byte looked at.
void Take(RecordReader& r) {
  r.pending = -3;
}

// Skips to the next line: past the next CR (and an LF right after it) or a lone LF.
void SkipLine(RecordReader& r) {
  for (int c = Peek(r); c >= 0; c = Peek(r)) {
    Take(r);
    if (c == '\n') return;
    if (c == '\r') {
      if (Peek(r) == '\n') Take(r);
      return;
    }
  }
}

// Reads the first line up to its line end, keeping its first 80 characters.
std::string ReadHeaderLine(RecordReader& r) {
  std::string line;
  for (int c = Peek(r); c >= 0 && c != '\r' && c != '\n'; c = Peek(r)) {
    if (line.size() < kHeaderCounted) line += static_cast<char>(c);
    Take(r);
  }
  return line;
}

constexpr size_t kLongestNumberToken = 12;  // a sign and eleven digits: beyond 32 bits already

// Reads one number: blanks, control characters and line ends before it are skipped; its token
// runs up to the next character of code 32 or less. The end of the file before a token gives 0.
// Sets badToken for a token that is not an optional sign and digits fitting 32 bits.
int64_t ReadNumber(RecordReader& r) {
  int c = Peek(r);
  while (c >= 0 && c <= 32) {
    Take(r);
    c = Peek(r);
  }
  if (c < 0) return 0;
  std::string token;
  if (c == '+' || c == '-') {
    token += static_cast<char>(c);
    Take(r);
    c = Peek(r);
  }
  // Leading zeros are kept as one, so that only the digits that count are held.
  bool zeros = false;
  while (c == '0') {
    zeros = true;
    Take(r);
    c = Peek(r);
  }
  if (zeros) token += '0';
  bool tooLong = false;
  for (; c > 32; c = Peek(r)) {
    Take(r);
    if (token.size() < kLongestNumberToken) {
      token += static_cast<char>(c);
    } else {
      tooLong = true;
    }
  }
  const DecimalNumber number = ReadDecimal(token, kLongestNumberToken, true);
  const uint64_t most = number.negative ? 2147483648ULL : 2147483647ULL;
  if (tooLong || number.result != DecimalResult::Ok || number.magnitude > most) {
    r.badToken = true;
    return 0;
  }
  const auto magnitude = static_cast<int64_t>(number.magnitude);
  return number.negative ? -magnitude : magnitude;
}

// Reads and checks the 102 records into the staging copy; gives the first problem found, or
// ReadError when the system failed to deliver the file.
ProgramFileRead ReadRecords(RecordReader& r, MachineState& staged) {
  ProgramFileRead first;
  auto refuse = [&first](ProgramFileResult result, int cell) {
    if (first.result == ProgramFileResult::Ok) first = {result, cell};
  };
  if (ReadHeaderLine(r) != kHeader) refuse(ProgramFileResult::BadHeader, 0);
  SkipLine(r);
  r.badToken = false;
  const int64_t a = ReadNumber(r);
  const int64_t p = ReadNumber(r);
  SkipLine(r);
  if (r.badToken || a < -kWordMax || a > kWordMax || p < 0 || p >= kMemoryCells) {
    refuse(ProgramFileResult::BadRegisters, 0);
  } else {
    staged.A = static_cast<int32_t>(a);
    staged.P = static_cast<int16_t>(p);
  }
  for (int i = 0; i < kMemoryCells; ++i) {
    r.badToken = false;
    const int64_t address = ReadNumber(r);
    const int64_t value = ReadNumber(r);
    SkipLine(r);
    if (r.badToken || address != i || value < -kWordMax || value > kWordMax) {
      refuse(ProgramFileResult::BadCell, i);
    } else {
      staged.memory[i] = static_cast<int16_t>(value);
    }
  }
  if (r.ioFailed) return {ProgramFileResult::ReadError, 0};
  return first;
}

// The byte source of a text file open for reading.
int NextFileByte(void* context) {
  return ReadFileByte(*static_cast<TextFile*>(context));
}

// Bytes in memory as a byte source.
struct MemoryBytes {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// The byte source of bytes in memory.
int NextMemoryByte(void* context) {
  auto* m = static_cast<MemoryBytes*>(context);
  return m->pos < m->size ? m->data[m->pos++] : -1;
}

// Reads from a byte source and commits a valid file into the state at once.
ProgramFileRead ReadAndCommit(RecordReader& r, MachineState& state) {
  MachineState staged;
  const ProgramFileRead read = ReadRecords(r, staged);
  if (read.result == ProgramFileResult::Ok) state = staged;
  return read;
}

}  // namespace

std::string ProgramFileText(const MachineState& state) {
  std::string text = std::string(kHeader) + "\r\n";
  text += std::to_string(state.A) + " " + std::to_string(state.P) + "\r\n";
  for (int i = 0; i < kMemoryCells; ++i) {
    text += std::to_string(i) + " " + std::to_string(state.memory[i]) + "\r\n";
  }
  return text;
}

bool WriteProgramFile(TextFile& file, const MachineState& state) {
  return WriteFileBytes(file, ProgramFileText(state));
}

ProgramFileRead ReadProgramFile(TextFile& file, MachineState& state) {
  RecordReader r;
  r.next = NextFileByte;
  r.context = &file;
  const ProgramFileRead loaded = ReadAndCommit(r, state);
  CloseTextFile(file);
  return loaded;
}

ProgramFileRead ReadProgramBytes(const uint8_t* data, size_t size, MachineState& state) {
  MemoryBytes bytes{data, size, 0};
  RecordReader r;
  r.next = NextMemoryByte;
  r.context = &bytes;
  return ReadAndCommit(r, state);
}

std::string ProgramFileProblem(const ProgramFileRead& read) {
  switch (read.result) {
    case ProgramFileResult::Ok:
      return "";
    case ProgramFileResult::BadHeader:
      return Tr("første linje er ikke \"KVIRO DECIMAL\"");
    case ProgramFileResult::BadRegisters:
      return Tr("linje 2 (A og P) er ikke gyldig");
    case ProgramFileResult::BadCell:
      return Fill(Tr("linjen for celle %1 (linje %2) er ikke gyldig"),
                  {std::to_string(read.cell), std::to_string(read.cell + 3)});
    case ProgramFileResult::ReadError:
      return Tr("fejl under læsning");
  }
  return "";
}

SaveResult SaveProgramSystemFile(const std::string& systemPath, const MachineState& state) {
  TextFile file;
  if (CreateSystemTextForWriting(systemPath, file) != IoResult::Ok) return SaveResult::CannotCreate;
  return FinishProgramFile(file, state);
}

SaveResult FinishProgramFile(TextFile& file, const MachineState& state) {
  if (!WriteProgramFile(file, state)) {
    DiscardTextFile(file);
    return SaveResult::WriteFailed;
  }
  if (CommitTextFile(file) != IoResult::Ok) return SaveResult::WriteFailed;
  return SaveResult::Ok;
}

}  // namespace kviro
