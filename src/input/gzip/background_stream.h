#pragma once

#include <memory>

#include "input/byte_stream.h"

namespace seqvet {

// Runs another stream (a gzip decoder) on a helper thread a few blocks ahead of the reader, so
// that decoding and linting one file use two cores. The bytes, their order and the position of
// an error in the stream are exactly those of the wrapped stream; the hand-off is per block of
// 128 KiB, never per line.
std::unique_ptr<ByteStream> make_background_stream(std::unique_ptr<ByteStream> inner);

}  // namespace seqvet
