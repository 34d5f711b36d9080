#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace seqvet {

// Unsigned 64-bit decimal: an optional leading "+", then one or more ASCII digits and nothing
// else; no "-", no blanks, no overflow.
std::optional<std::uint64_t> parse_u64(std::string_view text);

// Signed 64-bit decimal: an optional leading "+" or "-", then one or more ASCII digits and
// nothing else; no blanks, no overflow.
std::optional<std::int64_t> parse_i64(std::string_view text);

// Only ASCII digits (no sign), at least one, value at most `max`; leading zeros allowed.
std::optional<std::uint64_t> parse_digits_at_most(std::string_view text, std::uint64_t max);

}  // namespace seqvet
