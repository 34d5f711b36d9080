#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace seqvet {

// Splits valid UTF-8 text into runs of characters that are not Unicode White_Space; empty pieces
// are dropped. `pieces` is cleared first and holds views into `text`.
void split_white_space(std::string_view text, std::vector<std::string_view>& pieces);

// Number of pieces split_white_space would give, without storing them.
std::size_t count_white_space_pieces(std::string_view text);

// `text` without trailing Unicode White_Space.
std::string_view trim_end_white_space(std::string_view text);

// 1-based byte column of the first U+0020 of `line`, or 1 when there is none.
inline std::size_t first_space_column(std::string_view line) {
  const std::size_t pos = line.find(' ');
  return pos == std::string_view::npos ? 1 : pos + 1;
}

}  // namespace seqvet
