#pragma once

#include <optional>
#include <string_view>

namespace seqvet {

class InputFile;

// The binary containers of alignments and variant calls, read through htslib.
enum class BinaryFormat { Bam, Cram, Bcf };

// "BAM", "CRAM", "BCF", as named in messages.
std::string_view binary_format_name(BinaryFormat format);

// The container that `head`, the first bytes of a file, begins: CRAM by its magic "CRAM"; BAM
// and BCF by a BGZF block whose data begin with "BAM\1" or "BCF\2". `head` should hold the whole
// first BGZF block for those two (see binary_format_of(InputFile&)); what it holds of the block
// must inflate to at least those 4 bytes.
std::optional<BinaryFormat> binary_format_of(std::string_view head);

// The same for an open file, whose first bytes are looked at without consuming them.
std::optional<BinaryFormat> binary_format_of(InputFile& file);

}  // namespace seqvet
