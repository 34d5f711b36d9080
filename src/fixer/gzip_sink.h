#pragma once

#include <expected>
#include <memory>

#include "fixer/byte_sink.h"
#include "fixer/unique_fd.h"
#include "utils/io_error.h"

namespace seqvet {

// One gzip member at DEFLATE level 6 behind the fixed 10-byte header 1F 8B 08 00 00 00 00 00 00
// FF (no name, no time, unknown system), compressed on `threads` worker threads the way pigz
// does it: the data is cut into blocks, each deflated on its own with the last 32 KiB before it
// as its dictionary and ended with a sync flush (the last one with the end of the stream), and
// the blocks' CRC-32s are combined for the trailer. A stream of one block is exactly what a
// single level-6 deflate of the data gives.
[[nodiscard]] std::expected<std::unique_ptr<ByteSink>, IoError> make_gzip_sink(UniqueFd fd,
                                                                               unsigned threads);

}  // namespace seqvet
