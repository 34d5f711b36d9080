/*
 * Folds the member's text, recorded in order, into a running CRC-32, length and last 32 KiB, from
 * which chunks and the trailer are judged.
 */
#include "input/gzip/chunk_verifier.h"

#include <cstring>

#include "input/gzip/resumed_stream.h"
#include "utils/little_endian.h"

namespace seqvet {

void ChunkVerifier::record(std::span<const std::uint8_t> text) {
  crc_ = text_crc(crc_, text.data(), text.size());
  total_ += text.size();
  if (text.size() >= kWindowSize) {
    std::memcpy(window_.data(), text.data() + text.size() - kWindowSize, kWindowSize);
  } else {
    // The ranges overlap for short text: 1000 new bytes move the newest 31768 to the front.
    std::memmove(window_.data(), window_.data() + text.size(), kWindowSize - text.size());
    std::memcpy(window_.data() + kWindowSize - text.size(), text.data(), text.size());
  }
}

bool ChunkVerifier::accepts(const AheadChunk& chunk, std::uint64_t offset, bool at_block_boundary,
                            std::size_t pending) const {
  // With less text, the window's front would still hold its initial zeros; pending text must be
  // recorded before complete().
  return chunk.state == AheadChunk::State::Ready && chunk.start == offset && at_block_boundary &&
         total_ + pending >= kWindowSize;
}

bool ChunkVerifier::trailer_matches(std::span<const std::uint8_t, 8> trailer) const {
  return little_endian_32(trailer.data()) == crc_ &&
         little_endian_32(trailer.data() + 4) == static_cast<std::uint32_t>(total_);
}

}  // namespace seqvet
