#pragma once

#include <string_view>

namespace seqvet {

// What the bytes at the start of a gzip member hold of its header (RFC 1952).
enum class GzipHeaderScan {
  Complete,    // the whole header
  Incomplete,  // a part: more bytes are needed to find its end
  Invalid,     // not a gzip header: wrong magic bytes or method, or a reserved flag set
};

// Looks for the end of the header at the start of `bytes`: the 10 fixed bytes, then the extra
// field, name, comment and header CRC that its flags announce. Judges the fixed bytes only once
// all 10 are there. The fields are not otherwise checked (the header CRC is the decoder's).
GzipHeaderScan scan_gzip_header(std::string_view bytes);

}  // namespace seqvet
