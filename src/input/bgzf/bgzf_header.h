#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace seqvet {

// What the header of a BGZF block tells before anything is decoded.
struct BgzfHeader {
  // The whole block: header, compressed data and trailer (the BC subfield's value plus 1).
  std::size_t block_size = 0;
  // Where the compressed data starts: 12 + XLEN when the extra field is the header's only
  // optional field; 0 when a name, a comment, a header CRC or a reserved flag follows it.
  std::size_t header_size = 0;
};

// Reads `head`, the bytes at the start of a gzip member, as a BGZF block header: a gzip header
// (method deflate) with the extra field that carries the "BC" subfield among its subfields.
// Nothing when the bytes are not one or are cut short before the end of the extra field.
std::optional<BgzfHeader> read_bgzf_header(std::string_view head);

// How many bytes read_bgzf_header needs to judge a header that starts `head`: 12 + XLEN once the
// 12 fixed bytes are there and begin a gzip header with an extra field, else 12.
std::size_t bgzf_header_extent(std::string_view head);

// Whether `head` begins a BGZF block (see read_bgzf_header).
inline bool is_bgzf_header(std::string_view head) { return read_bgzf_header(head).has_value(); }

}  // namespace seqvet
