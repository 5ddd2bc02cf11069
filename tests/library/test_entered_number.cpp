// The rule for an entered number, as the value fields, the P field and program input use it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/entered_number.h"
#include "core/value_formats.h"

namespace kviro {
namespace {

// Both bounds belong to the range: -9999 is accepted in -9999..9999 and 99 in 0..99. A number with
// too many digits is OutOfRange and its value is its last four digits, so 12345 gives 2345 and
// 10000 gives 0. A number that only misses the bounds keeps its value, as -5 does in 0..99. Nine
// digits still count as a number, ten are NotANumber, and an empty text is Cancelled.
TEST(EnteredNumber, ClassifiesTheTextOfAnEndedEntry) {
  struct Case {
    std::string text;
    int low, high;
    EntryResult result;
    int value;  // for Accepted and OutOfRange
  };
  const std::vector<Case> cases = {
      {"5", -9999, 9999, EntryResult::Accepted, 5},
      {"-", -9999, 9999, EntryResult::NotANumber, 0},
      {"+", -9999, 9999, EntryResult::NotANumber, 0},
      {"5-", -9999, 9999, EntryResult::NotANumber, 0},
      {"--5", -9999, 9999, EntryResult::NotANumber, 0},
      {"+-5", -9999, 9999, EntryResult::NotANumber, 0},
      {"+7", -9999, 9999, EntryResult::Accepted, 7},
      {"-0", -9999, 9999, EntryResult::Accepted, 0},
      {"-9999", -9999, 9999, EntryResult::Accepted, -9999},
      {"99999", -9999, 9999, EntryResult::OutOfRange, 9999},
      {"10000", -9999, 9999, EntryResult::OutOfRange, 0},
      {"12345", -9999, 9999, EntryResult::OutOfRange, 2345},
      {"", -9999, 9999, EntryResult::Cancelled, 0},
      {"-5", 0, 99, EntryResult::OutOfRange, -5},
      {"99", 0, 99, EntryResult::Accepted, 99},
      {"0", 0, 99, EntryResult::Accepted, 0},
      {"999999999", -9999, 9999, EntryResult::OutOfRange, 9999},
      {"9999999999", -9999, 9999, EntryResult::NotANumber, 0},
  };
  for (const Case& c : cases) {
    const EnteredNumber n = ClassifyEnteredNumber(c.text, c.low, c.high);
    EXPECT_EQ(n.result, c.result) << '"' << c.text << '"';
    // For Cancelled and NotANumber the value is left unchecked, so the 0 in those rows is only a
    // filler.
    if (c.result == EntryResult::Accepted || c.result == EntryResult::OutOfRange) {
      EXPECT_EQ(n.value, c.value) << '"' << c.text << '"';
    }
  }
}

// This rule is looser than the classification above: a lone sign and "5-", which are NotANumber
// there, are stored here as 0. 99999 is stored as 9999, but 123456 is refused, and so are letters,
// a leading blank and a decimal point.
TEST(EnteredNumber, ProgramInputStoresWhatTheIndFieldStores) {
  struct Case {
    std::string text;
    bool ok;
    int value;
  };
  const std::vector<Case> cases = {
      {"7", true, 7},        {"+7", true, 7},        {"-", true, 0},   {"+", true, 0},
      {"99999", true, 9999}, {"-9999", true, -9999}, {"007", true, 7}, {"5-", true, 0},
      {"", false, 0},        {"abc", false, 0},      {"7a", false, 0}, {"123456", false, 0},
      {" 7", false, 0},      {"1.5", false, 0},
  };
  for (const Case& c : cases) {
    const ProgramInput in = ProgramInputValue(c.text);
    EXPECT_EQ(in.ok, c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(in.value, c.value) << '"' << c.text << '"';
    }
  }
}

TEST(DecimalText, OneReaderForEverySignAndDigits) {
  struct Case {
    std::string text;
    // The most digits allowed once leading zeros are dropped: -000009999 passes a limit of 4. A
    // wrong character counts before the length, so 20 digits and an x are NotANumber, not TooLong.
    size_t digits;
    bool sign;
    DecimalResult result;
    // Nineteen digits always fit in 64 bits but twenty may not, so 20 digits are TooLong even
    // under a limit of 30.
    uint64_t magnitude;
    bool negative;
  };
  const std::vector<Case> cases = {
      {"0", 4, true, DecimalResult::Ok, 0, false},
      {"-9999", 4, true, DecimalResult::Ok, 9999, true},
      {"+12", 4, true, DecimalResult::Ok, 12, false},
      {"10000", 4, true, DecimalResult::TooLong, 0, false},
      {"-000009999", 4, true, DecimalResult::Ok, 9999, true},  // leading zeros do not count
      {"0000", 1, false, DecimalResult::Ok, 0, false},
      {"-", 4, true, DecimalResult::NotANumber, 0, true},
      {"+", 4, true, DecimalResult::NotANumber, 0, false},
      {"", 4, true, DecimalResult::NotANumber, 0, false},
      {"-5", 4, false, DecimalResult::NotANumber, 0, false},
      {"5-", 4, true, DecimalResult::NotANumber, 0, false},
      {"1 2", 4, true, DecimalResult::NotANumber, 0, false},
      {"12345678901234567890x", 30, true, DecimalResult::NotANumber, 0, false},
      {"18446744073709551615", 30, false, DecimalResult::TooLong, 0, false},  // 20 digits
      {"9999999999999999999", 30, false, DecimalResult::Ok, 9999999999999999999ULL, false},
  };
  for (const Case& c : cases) {
    const DecimalNumber n = ReadDecimal(c.text, c.digits, c.sign);
    EXPECT_EQ(n.result, c.result) << '"' << c.text << '"';
    // The sign is checked for failed texts too: a lone "-" is negative, while "-5" is not when no
    // sign is allowed.
    EXPECT_EQ(n.negative, c.negative) << '"' << c.text << '"';
    if (c.result == DecimalResult::Ok) {
      EXPECT_EQ(n.magnitude, c.magnitude) << '"' << c.text << '"';
    }
  }
}

}  // namespace
}  // namespace kviro
