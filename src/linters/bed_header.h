#pragma once

#include <string_view>

namespace seqvet {

// A BED line that carries no interval: a comment, or a UCSC browser or track line. The linter
// skips these lines and the fixer copies them as they are.
inline bool is_bed_header_line(std::string_view line) {
  if (line.empty()) return false;
  switch (line.front()) {
    case '#':
      return true;
    case 'b':
      return line.starts_with("browser ");
    case 't':
      return line.starts_with("track ");
    default:
      return false;
  }
}

}  // namespace seqvet
