#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace seqvet {

// Tables that name the values of an enumeration: one row per enumerator, row i holding
// enumerator i in its member `value` and the name typed on the command line in `cli_name`.

template <typename Row, std::size_t N>
constexpr bool rows_follow_enumeration(const std::array<Row, N>& rows) {
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(rows[i].value) != i) return false;
  }
  return true;
}

// The row of `value`; `rows` must follow the enumeration.
template <typename Row, std::size_t N>
constexpr const Row& row_of(const std::array<Row, N>& rows, decltype(Row::value) value) {
  return rows[static_cast<std::size_t>(value)];
}

// The row whose `cli_name` is `name`, or nullptr.
template <typename Row, std::size_t N>
constexpr const Row* row_named(const std::array<Row, N>& rows, std::string_view name) {
  for (const Row& row : rows) {
    if (row.cli_name == name) return &row;
  }
  return nullptr;
}

}  // namespace seqvet
