/*
 * Turns a double into JSON number text in two stages. The standard library first finds the
 * shortest digits that round-trip, and the result is split into sign, digits and exponent. The
 * exponent then decides where the point goes and whether an exponent is written, without changing
 * a digit.
 */
#include "output/json_double.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace seqvet {

void append_json_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Scientific notation without a precision gives the shortest round-trip digits, e.g.
  // "-1.2345e-03"; they are then laid out again.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, result.ptr);
  const std::size_t e_pos = text.find('e');
  std::string_view mantissa = text.substr(0, e_pos);
  std::string_view exponent_text = text.substr(e_pos + 1);

  // The sign is taken from the text, not from a comparison with zero, so -0.0 keeps it.
  if (!mantissa.empty() && mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  const bool exponent_negative = exponent_text.front() == '-';
  // from_chars does not accept a leading plus sign.
  if (exponent_text.front() == '-' || exponent_text.front() == '+') exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  if (exponent_negative) exponent = -exponent;

  // All significant digits without the point; the first one stands at 10^exponent.
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }
  const int digit_count = static_cast<int>(digits.size());

  if (exponent < -5 || exponent > 15) {
    out += digits.front();
    if (digit_count > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    // Going through an int drops the padding of to_chars: e-07 becomes e-7.
    out += std::to_string(exponent < 0 ? -exponent : exponent);
    return;
  }
  if (exponent < 0) {
    out += "0.";
    // 0.001234 has digits 1234 and exponent -3, so two zeros follow the point.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return;
  }
  // 123.456 has exponent 2, so three digits precede the point; 1e15 has one digit and gets fifteen
  // zeros.
  const int integer_digits = exponent + 1;
  if (digit_count <= integer_digits) {
    out += digits;
    out.append(static_cast<std::size_t>(integer_digits - digit_count), '0');
    out += ".0";
  } else {
    out.append(digits, 0, static_cast<std::size_t>(integer_digits));
    out += '.';
    out.append(digits, static_cast<std::size_t>(integer_digits));
  }
}

}  // namespace seqvet
