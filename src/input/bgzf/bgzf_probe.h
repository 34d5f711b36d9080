#pragma once

#include <memory>

#include "input/byte_stream.h"

namespace seqvet {

// For the tests of the BGZF decoder: `hook` is called on the thread decoding a job before each of
// its blocks; a hook that throws std::bad_alloc stands for memory lacking there. Nothing else
// sets it.
using BgzfHelperHook = void (*)();

// make_bgzf_stream with the hook.
std::unique_ptr<ByteStream> make_probed_bgzf_stream(std::unique_ptr<ByteStream> compressed,
                                                    unsigned helpers, BgzfHelperHook hook);

}  // namespace seqvet
