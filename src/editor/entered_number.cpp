/*
 * Judges a typed number against a range and returns a value with a verdict. Program input first
 * passes a check of length and characters, then uses the same classification with symmetric
 * limits.
 */
#include "editor/entered_number.h"

namespace kviro {

namespace {

constexpr size_t kMostDigits = 9;  // more digits than this could leave 32 bits

// Whether a character may stand in a number field: a sign or a digit.
bool IsFieldCharacter(char c) {
  return c == '+' || c == '-' || (c >= '0' && c <= '9');
}

}  // namespace

EnteredNumber ClassifyEnteredNumber(std::string_view text, int low, int high) {
  if (text.empty()) return {0, EntryResult::Cancelled};
  size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    ++i;
  }
  // Leading zeros count here, so ten digits are refused even when their value is small.
  if (i == text.size() || text.size() - i > kMostDigits) return {0, EntryResult::NotANumber};
  int32_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return {0, EntryResult::NotANumber};
    magnitude = magnitude * 10 + (text[i] - '0');
  }
  const int32_t number = negative ? -magnitude : magnitude;
  if (number >= low && number <= high) {
    return {static_cast<int16_t>(number), EntryResult::Accepted};
  }
  // Keeps the low digits when high + 1 is a power of ten: with high 9999, -12345 gives 2345 and
  // returns -2345.
  const int32_t reduced = magnitude % (high + 1);
  return {static_cast<int16_t>(negative ? -reduced : reduced), EntryResult::OutOfRange};
}

ProgramInput ProgramInputValue(std::string_view text) {
  if (text.empty() || text.size() > kEntryValueLength) return {0, false};
  for (char c : text) {
    if (!IsFieldCharacter(c)) return {0, false};
  }
  const EnteredNumber entered = ClassifyEnteredNumber(text, -kEntryValueMax, kEntryValueMax);
  // Permitted characters that form no number, such as "+-", still count as input, with value 0; an
  // out-of-range number goes in reduced.
  if (entered.result == EntryResult::NotANumber) return {0, true};
  return {entered.value, true};
}

}  // namespace kviro
