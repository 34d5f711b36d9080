#include "linters/sam_optional_fields.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <system_error>

#include "utils/byte_scan.h"
#include "utils/parse_int.h"

namespace seqvet {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct IntRange {
  std::int64_t min;
  std::int64_t max;
};

// The range of an integer type letter (c, C, s, S, i, I), or nothing for another letter.
std::optional<IntRange> int_range(char type) {
  switch (type) {
    case 'c':
      return IntRange{-128, 127};
    case 'C':
      return IntRange{0, 255};
    case 'i':
      // Text SAM writes any integer that fits 32 bits, signed or not, as i.
      return IntRange{-2147483648LL, 4294967295LL};
    case 'I':
      return IntRange{0, 4294967295LL};
    default:
      return std::nullopt;
  }
}

// [-+]?[0-9]*\.?[0-9]+([eE][-+]?[0-9]+)? whose value a single-precision float holds: no larger
// than the largest float, and not so small that it would become 0.
bool is_sam_float(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t int_start = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  std::size_t fraction_digits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++fraction_digits;
    if (fraction_digits == 0) return false;  // "10." has no digit after the point
  } else if (i == int_start) {
    return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == exponent_start) return false;
  }
  if (i != text.size()) return false;
  double value = 0;
  const char* first = text.data() + (text.front() == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return false;
  if (error != std::errc() || end != text.data() + text.size()) return false;
  const double magnitude = std::fabs(value);
  if (magnitude > FLT_MAX) return false;
  return value == 0 || static_cast<float>(magnitude) != 0.0F;
}

bool is_int_in(std::string_view text, IntRange range) {
  std::int64_t value;
  return read_i64(text, value) && value >= range.min && value <= range.max;
}

// The reason a value of type `type` is invalid, or empty when it is valid.
std::string_view value_fault(char type, std::string_view value) {
  switch (type) {
    case 'A':
      return value.size() == 1 && value[0] >= '!' && value[0] <= '~'
                 ? std::string_view()
                 : "type A holds exactly one printable character";
    case 'Z':
      return prefix_length_in_range(value, ' ', '~') == value.size()
                 ? std::string_view()
                 : "type Z holds printable characters only";
    case 'H':
      if (value.size() % 2 != 0) return "type H holds an even number of hex digits";
      for (char c : value) {
        if (!is_digit(c) && !(c >= 'A' && c <= 'F')) return "type H holds upper-case hex digits";
      }
      return {};
    case 'f':
      return is_sam_float(value) ? std::string_view() : "not a single-precision number";
    case 'B': {
      if (value.empty()) return "type B needs a number subtype";
      const char subtype = value[0];
      const auto range = int_range(subtype);
      if (!range && subtype != 's' && subtype != 'S' && subtype != 'f') {
        return "type B subtype is not one of c, C, s, S, i, I, f";
      }
      std::string_view rest = value.substr(1);
      while (!rest.empty()) {
        if (rest[0] != ',') return "type B values are separated by commas";
        rest.remove_prefix(1);
        const std::size_t comma = rest.find(',');
        const std::string_view number = rest.substr(0, comma);
        const bool valid = range            ? is_int_in(number, *range)
                           : subtype == 's' ? is_int_in(number, {-32768, 32767})
                           : subtype == 'S' ? is_int_in(number, {0, 65535})
                                            : is_sam_float(number);
        if (!valid) return "type B value out of range or not a number";
        rest.remove_prefix(number.size());
      }
      return {};
    }
    default: {
      const auto range = int_range(type);
      if (!range) return "unknown type";
      return is_int_in(value, *range) ? std::string_view() : "integer out of range or not a number";
    }
  }
}

// Tags seen in the current record, for the duplicate test; records carry a few dozen at most.
class SeenTags {
 public:
  // Whether `tag` was seen before; remembers it.
  bool repeats(std::uint16_t tag) {
    for (std::size_t i = 0; i < count_; ++i) {
      if (tags_[i] == tag) return true;
    }
    if (count_ < tags_.size()) tags_[count_++] = tag;
    return false;
  }

 private:
  // Only the first count_ are set: a record's few tags cost no clearing of the whole array.
  std::array<std::uint16_t, 128> tags_;
  std::size_t count_ = 0;
};

}  // namespace

std::optional<OptionalFieldFault> check_optional_fields(std::string_view fields) {
  SeenTags seen;
  for (;;) {
    const std::size_t tab = fields.find('\t');
    const std::string_view field = fields.substr(0, tab);
    if (field.size() < 5 || field[2] != ':' || field[4] != ':') {
      return OptionalFieldFault{field, "expected TAG:TYPE:VALUE"};
    }
    if (!is_letter(field[0]) || !(is_letter(field[1]) || is_digit(field[1]))) {
      return OptionalFieldFault{field, "a tag is a letter followed by a letter or digit"};
    }
    if (const std::string_view reason = value_fault(field[3], field.substr(5)); !reason.empty()) {
      return OptionalFieldFault{field, reason};
    }
    const auto tag = static_cast<std::uint16_t>(static_cast<unsigned char>(field[0]) << 8 |
                                                static_cast<unsigned char>(field[1]));
    if (seen.repeats(tag)) return OptionalFieldFault{field, "the tag occurs twice", true};
    if (tab == std::string_view::npos) return std::nullopt;
    fields.remove_prefix(tab + 1);
  }
}

}  // namespace seqvet
