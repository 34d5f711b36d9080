#pragma once

#include <cstddef>
#include <string_view>

namespace seqvet {

// Folds A to Z onto a to z and leaves every other byte alone.
constexpr char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// True when `text` begins with `lower`, ASCII letters of `text` compared without regard to case.
// `lower` must be lower-case.
constexpr bool starts_with_ascii_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (ascii_lower(text[i]) != lower[i]) return false;
  }
  return true;
}

// True when `text` equals `lower` with ASCII letters compared without regard to case.
constexpr bool equals_ascii_ignoring_case(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() && starts_with_ascii_ignoring_case(text, lower);
}

}  // namespace seqvet
