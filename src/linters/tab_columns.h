#pragma once

#include <cstddef>
#include <string_view>

namespace seqvet {

// Column `i` of `line`, which must exist (`found` >= `i`), given the offsets of its first `found`
// TABs; the column after the last TAB found runs to the end of the line.
inline std::string_view tab_column(std::string_view line, const std::size_t* tabs,
                                   std::size_t found, std::size_t i) {
  const std::size_t start = i == 0 ? 0 : tabs[i - 1] + 1;
  const std::size_t end = i < found ? tabs[i] : line.size();
  return std::string_view(line.data() + start, end - start);
}

}  // namespace seqvet
