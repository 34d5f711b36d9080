#pragma once

#include <memory>

#include "input/byte_stream.h"

namespace seqvet {

// Runs another stream (a gzip decoder) on a helper thread a few blocks ahead of the reader, so
// that decoding and linting one file use two cores. The bytes, their order and the position of
// an error in the stream are exactly those of the wrapped stream; the hand-off is per block of
// 128 KiB, never per line.
std::unique_ptr<ByteStream> make_background_stream(std::unique_ptr<ByteStream> inner);

// Whether gzip files opened from now on are decoded on a helper thread. Set once by the check run
// before its workers start (on when there are fewer files than processors).
void set_background_decoding(bool enabled);
bool background_decoding_enabled();

}  // namespace seqvet
