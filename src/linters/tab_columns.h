#pragma once

#include <cstddef>
#include <string_view>

#include "utils/byte_scan.h"

namespace seqvet {

// Column `i` of `line`, which must exist (at least `i` TABs found), given the offsets of its
// first TABs; the column after the last TAB found runs to the end of the line.
template <std::size_t Max>
inline std::string_view tab_column(std::string_view line, const TabOffsets<Max>& tabs,
                                   std::size_t i) {
  const std::size_t start = i == 0 ? 0 : tabs.offsets[i - 1] + 1;
  const std::size_t end = i < tabs.found ? tabs.offsets[i] : line.size();
  return std::string_view(line.data() + start, end - start);
}

}  // namespace seqvet
