/*
 * Checks append_json_double in two ways: a table fixes the exact layout, and a second test parses
 * the output to show that no precision is lost.
 */
#include "output/json_double.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace seqvet {
namespace {

TEST(JsonDoubleTest, ShortestRoundTripLayout) {
  struct DoubleCase {
    double value;
    std::string_view expected;
  };
  // The pairs 1e-5 and 1e-6, and 1e15 and 1e16, sit on either side of the switches between
  // positional and exponent form. The largest and the smallest positive double cover the ends of
  // the range.
  constexpr DoubleCase kCases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {2.0, "2.0"},
      {0.001873, "0.001873"},
      {0.001234, "0.001234"},
      {0.1, "0.1"},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {123.456, "123.456"},
      {1e-5, "0.00001"},
      {1.25e-5, "0.0000125"},
      {1e-6, "1e-6"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {123456789012345.0, "123456789012345.0"},
      {1234567890123456.0, "1234567890123456.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.5e+16, "1.5e+16"},
      {1e100, "1e+100"},
      {-3e-300, "-3e-300"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.expected);
    // Appends after existing text.
    std::string out = "x";
    append_json_double(out, c.value);
    EXPECT_EQ(out.front(), 'x');
    EXPECT_EQ(std::string_view(out).substr(1), c.expected);
  }
}

TEST(JsonDoubleTest, OutputReadsBackAsTheSameValue) {
  // These values come from arithmetic or have many digits; 0.1 + 0.2, for one, needs 17
  // significant digits to read back.
  for (const double value : {0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0 * 1e-5, 98765.4321, 6.02214076e23}) {
    std::string out;
    append_json_double(out, value);
    SCOPED_TRACE(out);
    // The comparison is exact on purpose: a tolerance would hide a lost last digit.
    EXPECT_EQ(std::strtod(out.c_str(), nullptr), value);
  }
}

}  // namespace
}  // namespace seqvet
