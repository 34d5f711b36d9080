#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace seqvet {

// How the output of a fix is written: like its input, plain, one gzip member, or BGZF.
enum class OutputCompression { Plain, Gzip, Bgzf };

// The compression of the output for an input that starts with `head`: BGZF for BGZF, gzip for
// other gzip data (magic bytes 1F 8B); otherwise gzip when the name ends in ".gz" or ".bgz" (any
// case), even for plain content, else plain.
OutputCompression output_compression_for(std::string_view head, const std::string& path);

// How many bytes of the head output_compression_for may need: a gzip header with the longest
// extra field.
inline constexpr std::size_t kCompressionHeadSize = 12 + 65535;

}  // namespace seqvet
