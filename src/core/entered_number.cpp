/*
 * Turns typed text into a machine value in two layers: ClassifyEnteredNumber judges digits and
 * range, while ProgramInputValue first applies the field's limits on characters and length, then
 * reduces the outcome to a value or a refusal.
 */
#include "core/entered_number.h"

#include "core/value_formats.h"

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
  const DecimalNumber read = ReadDecimal(text, kMostDigits, true);
  if (read.result != DecimalResult::Ok) return {0, EntryResult::NotANumber};
  const bool negative = read.negative;
  const auto magnitude = static_cast<int32_t>(read.magnitude);
  const int32_t number = negative ? -magnitude : magnitude;
  if (number >= low && number <= high) {
    return {static_cast<int16_t>(number), EntryResult::Accepted};
  }
  // With high 9999, "-12345" gives 12345 % 10000 = 2345, returned as -2345.
  const int32_t reduced = magnitude % (high + 1);
  return {static_cast<int16_t>(negative ? -reduced : reduced), EntryResult::OutOfRange};
}

ProgramInput ProgramInputValue(std::string_view text) {
  if (text.empty() || text.size() > kEntryValueLength) return {0, false};
  for (char c : text) {
    if (!IsFieldCharacter(c)) return {0, false};
  }
  const EnteredNumber entered = ClassifyEnteredNumber(text, -kEntryValueMax, kEntryValueMax);
  // Allowed characters that form no number, such as "-" or "3-4", count as 0 instead of being
  // refused.
  if (entered.result == EntryResult::NotANumber) return {0, true};
  return {entered.value, true};
}

}  // namespace kviro
