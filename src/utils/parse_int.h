#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace seqvet {

namespace parse_int_detail {

inline std::uint64_t load32(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline std::uint64_t load64(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The `n` (1 to 8) bytes at `p` as the low bytes of a word, first byte lowest; the bytes above
// are unspecified. Reads only those `n` bytes.
inline std::uint64_t load_up_to_8(const char* p, std::size_t n) {
  if (n >= 4) return load32(p) | (load32(p + n - 4) << (8 * (n - 4)));
  const std::size_t mid = n / 2;
  return static_cast<unsigned char>(p[0]) |
         (std::uint64_t{static_cast<unsigned char>(p[mid])} << (8 * mid)) |
         (std::uint64_t{static_cast<unsigned char>(p[n - 1])} << (8 * (n - 1)));
}

// Whether the bytes of `word` selected by `used` (whole bytes) are all ASCII digits: a byte is a
// digit when its high nibble is 3 and adding 6 leaves it at 3 (0x30 to 0x39).
inline bool all_digit_bytes(std::uint64_t word, std::uint64_t used) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL;
  const std::uint64_t nibbles = (word & kHigh) | (((word + 0x0606060606060606ULL) & kHigh) >> 4);
  return (nibbles & used) == (0x3333333333333333ULL & used);
}

// Value of eight ASCII digits whose first one is the lowest byte of `word`; bytes that are zero
// count as leading zeros. Combines pairs, then quads, then octets.
inline std::uint64_t eight_digits_value(std::uint64_t word) {
  std::uint64_t digits = word & 0x0F0F0F0F0F0F0F0FULL;
  digits = (digits * 2561) >> 8;
  digits = ((digits & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
  return ((digits & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
}

// The readers below return whether the text was valid and store the value through `value`;
// a plain flag keeps the hot callers free of optional's stack round trips.

// The `n` (1 to 8) ASCII digits of `p`, without a branch per digit.
inline bool read_up_to_8_digits(const char* p, std::size_t n, std::uint64_t& value) {
  const std::uint64_t word = load_up_to_8(p, n);
  const std::uint64_t used = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
  // Moving the digits to the top bytes leaves zero bytes, leading zeros, below them.
  value = eight_digits_value(word << (8 * (8 - n)));
  return all_digit_bytes(word, used);
}

// The `n` (9 to 16) ASCII digits of `p`: the first eight bytes and the last eight, which overlap
// unless `n` is 16.
inline bool read_9_to_16_digits(const char* p, std::size_t n, std::uint64_t& value) {
  const std::uint64_t first = load64(p);
  const std::uint64_t last = load64(p + n - 8);
  // The first n - 8 digits are the low bytes of `first`.
  value = eight_digits_value(first << (8 * (16 - n))) * 100000000ULL + eight_digits_value(last);
  return all_digit_bytes(first, ~std::uint64_t{0}) & all_digit_bytes(last, ~std::uint64_t{0});
}

// Digits only, more than 16 of them, with an overflow test.
bool read_many_digits(std::string_view digits, std::uint64_t& value);

// One or more ASCII digits and nothing else, no overflow.
inline bool read_digits(std::string_view digits, std::uint64_t& value) {
  const std::size_t n = digits.size();
  if (n - 1 < 8) return read_up_to_8_digits(digits.data(), n, value);
  if (n == 0) return false;
  if (n <= 16) return read_9_to_16_digits(digits.data(), n, value);
  return read_many_digits(digits, value);
}

}  // namespace parse_int_detail

// Unsigned 64-bit decimal: an optional leading "+", then one or more ASCII digits and nothing
// else; no "-", no blanks, no overflow. Returns whether `text` is one; `value` holds it only then.
inline bool read_u64(std::string_view text, std::uint64_t& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return parse_int_detail::read_digits(text, value);
}

// Signed 64-bit decimal: an optional leading "+" or "-", then one or more ASCII digits and
// nothing else; no blanks, no overflow. Returns whether `text` is one; `value` holds it only then.
[[gnu::always_inline]] inline bool read_i64(std::string_view text, std::int64_t& value) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::uint64_t magnitude;
  if (!parse_int_detail::read_digits(text, magnitude)) return false;
  // Eighteen digits or fewer cannot leave the signed range.
  if (text.size() > 18) {
    const std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1 : 0);
    if (magnitude > limit) return false;
  }
  value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
  return true;
}

inline std::optional<std::uint64_t> parse_u64(std::string_view text) {
  std::uint64_t value;
  if (!read_u64(text, value)) return std::nullopt;
  return value;
}

inline std::optional<std::int64_t> parse_i64(std::string_view text) {
  std::int64_t value;
  if (!read_i64(text, value)) return std::nullopt;
  return value;
}

// Only ASCII digits (no sign), at least one, value at most `max`; leading zeros allowed, any
// number of them.
std::optional<std::uint64_t> parse_digits_at_most(std::string_view text, std::uint64_t max);

}  // namespace seqvet
