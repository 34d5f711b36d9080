#pragma once

#include <cstddef>
#include <expected>
#include <string_view>

#include "utils/io_error.h"

namespace seqvet {

// A source of bytes read in large blocks (a decoder, or a decoder on another thread).
class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Fills up to `capacity` bytes; returns how many, 0 at the end of the stream. After an error
  // every later call returns the same error.
  [[nodiscard]] virtual std::expected<std::size_t, IoError> read(char* out,
                                                                 std::size_t capacity) = 0;

  // Streams that hold their data in blocks of their own can lend them instead of copying:
  // next_block() returns the next block (empty at the end), valid until the following call.
  virtual bool lends_blocks() const { return false; }
  [[nodiscard]] virtual std::expected<std::string_view, IoError> next_block() {
    return std::string_view();
  }
};

// A stream that holds its text in blocks of its own and lends them: the decoders on threads and
// htslib's reader. It defines next_block(); read() copies out of the blocks for callers that want
// the bytes in a buffer of theirs, the same bytes in the same order.
class LendingStream : public ByteStream {
 public:
  bool lends_blocks() const final { return true; }
  [[nodiscard]] std::expected<std::size_t, IoError> read(char* out, std::size_t capacity) final;

 private:
  std::string_view lent_;  // what read() has not yet copied of the last block
};

}  // namespace seqvet
