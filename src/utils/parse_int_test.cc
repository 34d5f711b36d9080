/*
 * Checks the signed, unsigned and capped decimal parsers. One table runs each text through both
 * the signed and the unsigned parser, so differences in sign and range sit side by side; a second
 * test compares growing cuts of a digit string with std::stoull, and the last exercises the cap.
 */
#include "utils/parse_int.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace seqvet {
namespace {

struct Case {
  std::string_view text;
  // nullopt means that parser must refuse the text: "-5" is -5 as signed but nothing as unsigned.
  std::optional<std::int64_t> i64;
  std::optional<std::uint64_t> u64;
};

// Every length from one to twenty digits goes through a different load or combine step.
TEST(ParseInt, AcceptsExactlyDecimalIntegers) {
  // '/' and ':' are the ASCII neighbours of '0' and '9', so they catch a digit range that is off
  // by one; 0xFA and 0xFF carry into the next byte when the digit test adds 6.
  const Case cases[] = {
      {"0", 0, 0},
      {"7", 7, 7},
      {"42", 42, 42},
      {"123", 123, 123},
      {"1234", 1234, 1234},
      {"12345", 12345, 12345},
      {"123456", 123456, 123456},
      {"1234567", 1234567, 1234567},
      {"12345678", 12345678, 12345678},
      {"123456789", 123456789, 123456789},
      {"0000000000000001", 1, 1},
      {"1234567890123456", 1234567890123456, 1234567890123456},
      {"12345678901234567", 12345678901234567, 12345678901234567},
      {"9223372036854775807", INT64_MAX, 9223372036854775807ULL},
      {"9223372036854775808", std::nullopt, 9223372036854775808ULL},
      {"18446744073709551615", std::nullopt, UINT64_MAX},
      {"18446744073709551616", std::nullopt, std::nullopt},
      {"00000000000000000000000042", 42, 42},
      {"+5", 5, 5},
      {"-5", -5, std::nullopt},
      {"-9223372036854775808", INT64_MIN, std::nullopt},
      {"-9223372036854775809", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"++5", std::nullopt, std::nullopt},
      {"+-5", std::nullopt, std::nullopt},
      {" 5", std::nullopt, std::nullopt},
      {"5 ", std::nullopt, std::nullopt},
      {"1.5", std::nullopt, std::nullopt},
      {"12a4", std::nullopt, std::nullopt},
      {"1234567/", std::nullopt, std::nullopt},
      {"1234567:", std::nullopt, std::nullopt},
      {"/1234567", std::nullopt, std::nullopt},
      {"123456789012345x", std::nullopt, std::nullopt},
      {"x234567890123456", std::nullopt, std::nullopt},
      {"\xff"
       "1",
       std::nullopt, std::nullopt},
      {"1\xfa", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_i64(c.text), c.i64) << c.text;
    EXPECT_EQ(parse_u64(c.text), c.u64) << c.text;
  }
}

// Parsing reads only the bytes of the field: a field cut out of a longer text ends where it ends.
TEST(ParseInt, StopsAtTheEndOfTheView) {
  const std::string text = "12345678901";
  // The byte after each cut is itself a digit, so reading too far would change the value instead
  // of failing: at n = 3 the result must be 123, not 1234.
  for (std::size_t n = 1; n <= text.size(); ++n) {
    EXPECT_EQ(parse_u64(std::string_view(text).substr(0, n)), std::stoull(text.substr(0, n))) << n;
  }
}

TEST(ParseInt, DigitsAtMost) {
  EXPECT_EQ(parse_digits_at_most("255", 255), 255u);
  EXPECT_EQ(parse_digits_at_most("256", 255), std::nullopt);
  EXPECT_EQ(parse_digits_at_most("0000000000000000000000000255", 255), 255u);
  EXPECT_EQ(parse_digits_at_most("00000000000000000000000000", 255), 0u);
  // Signs are refused here, even the "+" that parse_u64 accepts.
  EXPECT_EQ(parse_digits_at_most("+1", 255), std::nullopt);
  EXPECT_EQ(parse_digits_at_most("-1", 255), std::nullopt);
  EXPECT_EQ(parse_digits_at_most("", 255), std::nullopt);
  // The cap admits every 64-bit value, so only the overflow test can refuse this one.
  EXPECT_EQ(parse_digits_at_most("99999999999999999999999", UINT64_MAX), std::nullopt);
}

}  // namespace
}  // namespace seqvet
