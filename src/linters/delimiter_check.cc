#include "linters/delimiter_check.h"

#include <algorithm>

#include "utils/white_space.h"

namespace seqvet {

DelimiterFinding classify_delimiter(std::string_view line, std::size_t enough_pieces) {
  return count_white_space_pieces(line) >= enough_pieces ? DelimiterFinding::SpacesInsteadOfTabs
                                                         : DelimiterFinding::TooFewFields;
}

std::size_t count_tabs(std::string_view line) {
  return static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
}

}  // namespace seqvet
