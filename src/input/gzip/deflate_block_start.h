#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace seqvet {

// Whether `bytes`, from their first bit, can be the header of a DEFLATE block that is not the
// last of its stream and carries its own Huffman codes: the header fields are in range, the code
// of code lengths and the literal/length code are complete, the end-of-block symbol has a code,
// and the code lengths fill the two tables exactly. Used to find where a block may start in the
// middle of a stream; a block that passes may still turn out not to be one, and some real blocks
// (incomplete codes, which a decoder may accept) do not pass. False when `bytes` end first.
bool may_start_dynamic_block(std::span<const std::uint8_t> bytes);

}  // namespace seqvet
