#pragma once

// Shared by the BGZF decoder's unit tests and fuzz target: what it makes of bytes in memory.

#include <cstddef>
#include <memory>
#include <string>

#include "input/bgzf/bgzf_stream.h"
#include "input/gzip/stream_test_util.h"

namespace seqvet::test_support {

// What the BGZF decoder with `helpers` threads makes of `stored` read `chunk` bytes at a time.
inline Decoded decode_in_parallel(const std::string& stored, unsigned helpers,
                                  std::size_t chunk = std::size_t{1} << 20) {
  auto stream = make_bgzf_stream(std::make_unique<MemoryStream>(stored, chunk), helpers);
  return blocks_to_end(*stream);
}

}  // namespace seqvet::test_support
