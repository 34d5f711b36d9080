#pragma once

#include <cstdint>
#include <string_view>

namespace seqvet {

// What a CIGAR string says, read in one pass.
struct CigarSummary {
  bool well_formed = false;  // "*", or one or more <digits><op> pairs with ops MIDNSHP=X
  // Bases of SEQ the operations consume (M, I, S, = and X); 0 for "*".
  std::uint64_t query_length = 0;
  // Bases of the reference the operations cover (M, D, N, = and X); 0 for "*".
  std::uint64_t reference_length = 0;
  // The first operation that breaks the rules on order or length, when one does: hard clips only
  // at the ends, soft clips only between the hard clips and the ends, and no operation longer
  // than 2^28 - 1 (what BAM can store). An operation too long is named before a misplaced one.
  std::string_view misplaced_op;  // the offending <length><op>, or empty
  bool too_long = false;          // `misplaced_op` is too long rather than misplaced
};

CigarSummary summarize_cigar(std::string_view cigar);

}  // namespace seqvet
