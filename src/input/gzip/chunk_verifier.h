#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "input/gzip/chunk_decoder.h"

namespace seqvet {

// What the runner knows of the member's text delivered so far (its CRC-32, its length, its last
// 32 KiB), and the rule by which a chunk decoded ahead is taken in its place. The rule on doubt
// is the stream's: any failure, or a trailer that does not match, sends the file to the serial
// decoder, which checks the text already delivered against this CRC.
class ChunkVerifier {
 public:
  // Takes delivered text of the member into the checksum, the length and the window.
  void record(std::span<const std::uint8_t> text);

  // Whether `chunk` may stand for the text from file offset `offset` on, where the runner
  // stopped: the chunk was decoded to the end, starts exactly there, the runner stopped at a
  // block boundary (so the chunk's first block is a block of the real stream), and a whole
  // window of real text precedes it (`pending`: text decoded and not yet recorded).
  bool accepts(const AheadChunk& chunk, std::uint64_t offset, bool at_block_boundary,
               std::size_t pending) const;

  // Fills the chunk's window bytes in from the real window; its text is then the member's.
  void complete(AheadChunk& chunk) const { fill_in_window(chunk, window_); }

  // Whether the member's 8-byte trailer (CRC-32, then the length modulo 2^32) matches the text
  // recorded.
  bool trailer_matches(std::span<const std::uint8_t, 8> trailer) const;

  std::uint32_t crc() const { return crc_; }
  std::span<const std::uint8_t, kWindowSize> window() const { return window_; }

 private:
  std::uint32_t crc_ = 0;
  std::uint64_t total_ = 0;
  std::array<std::uint8_t, kWindowSize> window_{};
};

}  // namespace seqvet
