#pragma once

#include <memory>

#include "input/byte_stream.h"

namespace seqvet {

// Decodes BGZF input (gzip members that announce their compressed size, each at most 64 KiB of
// text) in order on an OrderedWorkQueue: the reader cuts the input into jobs of whole blocks,
// `helpers` threads of the queue decode them, and the reader decodes one itself whenever it would
// otherwise wait. Blocks are decoded whole and checked against their trailers; from the first
// block that is not a plain BGZF block or fails to decode or check, the rest of the input is
// decoded by GzipDecoder, so the bytes delivered and the error that ends them are those of
// GzipDecoder over the whole input. Memory: a few blocks of text per thread. Memory a job cannot
// get ends the parallel decoding at its first block not decoded, and the serial decoder goes on
// from there.
std::unique_ptr<ByteStream> make_bgzf_stream(std::unique_ptr<ByteStream> compressed,
                                             unsigned helpers);

}  // namespace seqvet
