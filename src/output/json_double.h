#pragma once

#include <string>

namespace seqvet {

// Appends the shortest decimal that reads back as `value`: positional with at least one digit
// after the point when the decimal exponent is in -5..15 ("0.0", "2.0", "0.001234"), otherwise
// mantissa, "e", sign and exponent ("1e-7", "1.5e+16"). NaN and infinities become "null".
void append_json_double(std::string& out, double value);

}  // namespace seqvet
