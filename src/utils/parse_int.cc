/*
 * Holds the out-of-line part of the decimal parser: a checked digit loop that the inline readers
 * fall back on past 16 digits, and a capped parse that trims zeros before using those readers.
 */
#include "utils/parse_int.h"

#include <charconv>

namespace seqvet {

namespace parse_int_detail {

bool read_many_digits(std::string_view digits, std::uint64_t& value) {
  std::uint64_t result = 0;
  for (char c : digits) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
    // A character below '0' wraps to a huge unsigned number, so one comparison rejects both sides.
    if (digit > 9) return false;
    if (__builtin_mul_overflow(result, 10u, &result) ||
        __builtin_add_overflow(result, digit, &result)) {
      return false;
    }
  }
  value = result;
  return true;
}

}  // namespace parse_int_detail

std::optional<std::uint64_t> parse_digits_at_most(std::string_view text, std::uint64_t max) {
  if (text.size() > 19) {
    // Strip leading zeros so that any number of them is accepted without overflow.
    std::size_t zeros = 0;
    while (zeros + 1 < text.size() && text[zeros] == '0') ++zeros;
    // The last character stays, so a run of zeros still reads as 0.
    text.remove_prefix(zeros);
  }
  std::uint64_t value;
  if (!parse_int_detail::read_digits(text, value) || value > max) return std::nullopt;
  return value;
}

}  // namespace seqvet
