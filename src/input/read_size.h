#pragma once

#include <cstddef>

namespace seqvet {

// How much text a reader asks of a decoder at a time: the line source's read buffer, the blocks
// of the background decoder, and the serial decoder that every threaded decoder falls back to.
// On damaged data a decoder's last bytes before the fault depend on the sizes it is asked for:
// the fallbacks deliver exactly the bytes of a serial read because they all ask this one size.
inline constexpr std::size_t kTextReadSize = 128 * 1024;

}  // namespace seqvet
