#include "cli/run_io.h"

#include "core/assembler.h"
#include "core/case_file.h"
#include "core/entered_number.h"
#include "core/texts.h"
#include "core/value_formats.h"

namespace kviro::cli {

namespace {

constexpr size_t kOutputBuffer = 1 << 16;   // output bytes gathered before a write
constexpr size_t kLongestInputLine = 1000;  // a longer input line is refused whole
constexpr size_t kQuotedCharacters = 20;    // of a text that is no number, quoted in a message

// The text without blanks, tabs and a CR at either end.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The start of a text a message quotes: at most kQuotedCharacters characters, then "...".
std::string QuotedStart(std::string_view text) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts && characters++ == kQuotedCharacters) return std::string(text.substr(0, i)) + "...";
  }
  return std::string(text);
}

// Whether a character separates the numbers of --input: a blank, a tab or a line end.
bool IsListBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

InputList ParseInputList(std::string_view text) {
  InputList list;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string_view entry =
        text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    size_t numbers = 0;
    for (size_t i = 0; i < entry.size();) {
      if (IsListBlank(entry[i])) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < entry.size() && !IsListBlank(entry[end])) ++end;
      const std::string_view number = entry.substr(i, end - i);
      const WholeNumber v = ReadWholeNumber(number);
      if (v.result != WholeNumberResult::Ok) {
        list.problem = Fill(v.result == WholeNumberResult::OutOfRange
                                ? Tr("\"%1\" ligger uden for -9999..9999")
                                : Tr("\"%1\" er ikke et helt tal -9999..9999"),
                            {VisibleText(QuotedStart(number))}) +
                       NotAMinusHint(number);
        list.values.clear();
        return list;
      }
      list.values.push_back(v.value);
      ++numbers;
      i = end;
    }
    // Between two commas, or before or after one, a number is missing.
    const bool lone = comma == std::string_view::npos && start == 0;
    if (numbers == 0 && !lone) {
      list.problem = Tr("\"\" er ikke et helt tal -9999..9999 (et tal mangler ved et komma)");
      list.values.clear();
      return list;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  list.ok = true;
  return list;
}

void CommandLineIo::WriteOutput(MachineState&, int16_t value) {
  buffer_ += FormatOutputValue(value);
  buffer_ += '\n';
  if (buffer_.size() >= kOutputBuffer) Flush();
}

void CommandLineIo::WriteText(std::string_view text) {
  buffer_ += text;
  if (buffer_.size() >= kOutputBuffer) Flush();
}

void CommandLineIo::DivisionByZero(MachineState&) {
  buffer_ += "DIVISION MED 0\n";
}

void CommandLineIo::Flush() {
  if (buffer_.empty()) return;
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) failed_ = true;
  buffer_.clear();
}

bool CommandLineIo::Finish() {
  Flush();
  if (std::fflush(out_) != 0 || std::ferror(out_)) failed_ = true;
  return !failed_;
}

bool CommandLineIo::ReadInputLine(MachineState& state, int cell) {
  // Whoever answers sees the output so far.
  Flush();
  if (std::fflush(out_) != 0) failed_ = true;
  std::string line;
  int c;
  // A CR LF is one line end: the LF after a CR that ended the line before is passed over. It is
  // looked for only now, as the answer to a CR may be slow to come.
  if (afterCarriageReturn_) {
    afterCarriageReturn_ = false;
    if ((c = std::getc(in_)) != '\n' && c != EOF) std::ungetc(c, in_);
  }
  // A line longer than any number is refused as soon as that shows, its rest unread (a stream
  // with no line end would be read for ever). LF, CR LF and a lone CR end a line.
  while (line.size() <= kLongestInputLine && (c = std::getc(in_)) != EOF && c != '\n' &&
         c != '\r') {
    line += static_cast<char>(c);
  }
  afterCarriageReturn_ = c == '\r';
  // A byte order mark at the very start is the mark of a file saved as UTF-8, no character.
  if (firstLine_) line.erase(0, SkipByteOrderMark(line));
  firstLine_ = false;
  if (c == EOF && line.empty()) {
    last_.result = InputResult::RanOut;
    return false;
  }
  const std::string_view entry = Trimmed(line);
  const ProgramInput in = ProgramInputValue(entry);
  if (!in.ok || line.size() > kLongestInputLine) {
    last_.result = InputResult::NotANumber;
    // What shows as nothing ("7" and a zero-width space) is named by its code.
    last_.text = VisibleText(QuotedStart(line.size() > kLongestInputLine ? line : entry));
    last_.hint = NotAMinusHint(entry);
    return false;
  }
  state.memory[cell] = in.value;
  ++last_.read;
  return true;
}

}  // namespace kviro::cli
