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
  const std::uint64_t nibbles =
      (word & kHigh) | (((word + 0x0606060606060606ULL) & kHigh) >> 4);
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

// Value of the `n` (1 to 8) ASCII digits of `p`, without a branch per digit; nullopt when one of
// them is not a digit.
inline std::optional<std::uint64_t> parse_up_to_8_digits(const char* p, std::size_t n) {
  const std::uint64_t word = load_up_to_8(p, n);
  const std::uint64_t used = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
  if (!all_digit_bytes(word, used)) return std::nullopt;
  // Moving the digits to the top bytes leaves zero bytes, leading zeros, below them.
  return eight_digits_value(word << (8 * (8 - n)));
}

// Value of the `n` (9 to 16) ASCII digits of `p`: the first eight bytes and the last eight,
// which overlap unless `n` is 16.
inline std::optional<std::uint64_t> parse_9_to_16_digits(const char* p, std::size_t n) {
  const std::uint64_t first = load64(p);
  const std::uint64_t last = load64(p + n - 8);
  if (!all_digit_bytes(first, ~std::uint64_t{0}) || !all_digit_bytes(last, ~std::uint64_t{0})) {
    return std::nullopt;
  }
  // The first n - 8 digits are the low bytes of `first`.
  return eight_digits_value(first << (8 * (16 - n))) * 100000000ULL + eight_digits_value(last);
}

// One or more ASCII digits and nothing else, at most 19 (no 64-bit overflow possible).
inline std::optional<std::uint64_t> parse_up_to_19_digits(const char* p, std::size_t n) {
  if (n <= 8) return parse_up_to_8_digits(p, n);
  if (n <= 16) return parse_9_to_16_digits(p, n);
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(p[i])) - '0';
    if (digit > 9) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Digits only, any length: 20 and more with an overflow test.
std::optional<std::uint64_t> parse_many_digits(std::string_view digits);

inline std::optional<std::uint64_t> parse_digits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  if (digits.size() <= 19) return parse_up_to_19_digits(digits.data(), digits.size());
  return parse_many_digits(digits);
}

}  // namespace parse_int_detail

// Unsigned 64-bit decimal: an optional leading "+", then one or more ASCII digits and nothing
// else; no "-", no blanks, no overflow.
inline std::optional<std::uint64_t> parse_u64(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return parse_int_detail::parse_digits(text);
}

// Signed 64-bit decimal: an optional leading "+" or "-", then one or more ASCII digits and
// nothing else; no blanks, no overflow.
inline std::optional<std::int64_t> parse_i64(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto magnitude = parse_int_detail::parse_digits(text);
  if (!magnitude) return std::nullopt;
  if (negative) {
    if (*magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - *magnitude);
  }
  if (*magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(*magnitude);
}

// Only ASCII digits (no sign), at least one, value at most `max`; leading zeros allowed, any
// number of them.
std::optional<std::uint64_t> parse_digits_at_most(std::string_view text, std::uint64_t max);

}  // namespace seqvet
