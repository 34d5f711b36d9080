/*
 * Checks a number's spelling in one pass from left to right, without converting it, so its
 * magnitude does not matter.
 */
#include "utils/float_text.h"

#include <cstddef>

#include "utils/ascii_case.h"

namespace seqvet {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_float_text(std::string_view text) {
  std::string_view rest = text;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) rest.remove_prefix(1);
  if (equals_ascii_ignoring_case(rest, "inf") || equals_ascii_ignoring_case(rest, "infinity") ||
      equals_ascii_ignoring_case(rest, "nan")) {
    return true;
  }
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < rest.size() && is_digit(rest[i])) ++i, ++digits;
  if (i < rest.size() && rest[i] == '.') {
    ++i;
    while (i < rest.size() && is_digit(rest[i])) ++i, ++digits;
  }
  // Digits on either side of the point count together: "1." and ".5" pass, "." and "-" do not.
  if (digits == 0) return false;
  if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
    ++i;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < rest.size() && is_digit(rest[i])) ++i;
    // An exponent needs a digit of its own, so "1e" and "1e+" fail.
    if (i == exponent_start) return false;
  }
  // Anything left over, as in "1.5x", fails.
  return i == rest.size();
}

}  // namespace seqvet
