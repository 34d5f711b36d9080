/*
 * Tells a record delimited by spaces from one that is short of fields by counting its white-space
 * pieces, and counts TABs.
 */
#include "linters/delimiter_check.h"

#include "utils/byte_scan.h"
#include "utils/white_space.h"

namespace seqvet {

// The bound is inclusive: "a b c" with enough_pieces 3 gives SpacesInsteadOfTabs.
DelimiterFinding classify_delimiter(std::string_view line, std::size_t enough_pieces) {
  return count_white_space_pieces(line) >= enough_pieces ? DelimiterFinding::SpacesInsteadOfTabs
                                                         : DelimiterFinding::TooFewFields;
}

std::size_t count_tabs(std::string_view line) { return count_byte(line, '\t'); }

}  // namespace seqvet
