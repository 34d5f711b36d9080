#pragma once

#include <memory>

#include "input/byte_stream.h"

namespace seqvet {

// Decodes BGZF input (gzip members that announce their compressed size, each at most 64 KiB of
// text) on `helpers` threads of its own and on the reader's thread whenever it would otherwise
// wait, and hands the text out in order. Blocks are decoded whole and checked against their
// trailers; from the first block that is not a plain BGZF block or fails to decode or check, the
// rest of the input is decoded by GzipDecoder, so the bytes delivered and the error that ends
// them are those of GzipDecoder over the whole input. Memory: a few blocks of text per thread.
// Memory a helper thread cannot get ends the parallel decoding at the first block not yet taken,
// and the serial decoder goes on from there.
//
// `hook`, for tests, is called on a helper thread each time it adds a block to a job, at the point
// where a failed allocation leaves the most to undo; a hook that throws std::bad_alloc stands for
// that failure.
using BgzfHelperHook = void (*)();
std::unique_ptr<ByteStream> make_bgzf_stream(std::unique_ptr<ByteStream> compressed,
                                             unsigned helpers, BgzfHelperHook hook = nullptr);

}  // namespace seqvet
