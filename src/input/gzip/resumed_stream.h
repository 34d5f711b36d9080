#pragma once

#include <cstdint>
#include <memory>

#include "input/byte_stream.h"

namespace seqvet {

// Text a threaded decoder has delivered before it hands over to the serial decoder: its length
// and CRC-32 (gzip's).
struct DeliveredText {
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

// The serial decoder `serial` after the text already delivered: its first `delivered.size` bytes
// are read and checked against `delivered.crc`, not trusted, and only the bytes after them come
// out. Text that differs (or ends first) ends the stream with a read failure. Every read asks
// `serial` for as much as it is asked, so that on damaged data it meets the fault in the same
// call as a serial read would.
std::unique_ptr<ByteStream> resume_after(std::unique_ptr<ByteStream> serial,
                                         DeliveredText delivered);

// The CRC-32 of `size` bytes at `bytes` continued from `crc`.
std::uint32_t text_crc(std::uint32_t crc, const void* bytes, std::uint64_t size);

}  // namespace seqvet
