#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace seqvet {

// Fills `columns` with views of the first `count` TAB-separated columns of `line`, given the
// offsets of its first `found` TABs: column i ends at TAB i, and the column after the last TAB
// found runs to the end of the line. Columns past that one are left untouched.
inline void split_tab_columns(std::string_view line, const std::size_t* tabs, std::size_t found,
                              std::string_view* columns, std::size_t count) {
  const char* const data = line.data();
  const std::size_t filled = std::min(count, found + 1);
  std::size_t start = 0;
  for (std::size_t i = 0; i < filled; ++i) {
    const std::size_t end = i < found ? tabs[i] : line.size();
    columns[i] = std::string_view(data + start, end - start);
    start = end + 1;
  }
}

// Column `i` of `line`, which must exist (`found` >= `i`), given the offsets of its first `found`
// TABs; the column after the last TAB found runs to the end of the line.
inline std::string_view tab_column(std::string_view line, const std::size_t* tabs,
                                   std::size_t found, std::size_t i) {
  const std::size_t start = i == 0 ? 0 : tabs[i - 1] + 1;
  const std::size_t end = i < found ? tabs[i] : line.size();
  return std::string_view(line.data() + start, end - start);
}

}  // namespace seqvet
