/*
 * Serves copying reads out of lent blocks, fetching another only once the last is used up, since
 * fetching invalidates it.
 */
#include "input/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace seqvet {

std::expected<std::size_t, IoError> LendingStream::read(char* out, std::size_t capacity) {
  while (lent_.empty()) {
    auto block = next_block();
    if (!block) return std::unexpected(block.error());
    if (block->empty()) return 0;
    lent_ = *block;
  }
  // A short count is not the end: asking for 100 with 30 left returns 30.
  const std::size_t n = std::min(capacity, lent_.size());
  std::memcpy(out, lent_.data(), n);
  lent_.remove_prefix(n);
  return n;
}

}  // namespace seqvet
