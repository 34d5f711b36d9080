#pragma once

#include <string_view>

namespace seqvet {

// A decimal floating-point number as text: an optional sign, digits with an optional point (at
// least one digit), an optional exponent; or INF, INFINITY or NAN in any case after an optional
// sign.
bool is_float_text(std::string_view text);

}  // namespace seqvet
