#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "utils/parse_int.h"

namespace seqvet {

// Syntax of the fields of SAM alignment records and headers.

// A QNAME: 1 to 254 printable ASCII characters other than '@'.
bool is_valid_qname(std::string_view qname);

// SEQ: "*" or one or more letters, '=' or '.'.
bool is_valid_seq(std::string_view seq);

// The position of the first byte of `seq` that is not a letter, '=' or '.', or its size.
std::size_t first_invalid_seq_byte(std::string_view seq);

// PNEXT: an integer in [0, 2^31 - 1].
inline bool is_valid_pnext(std::string_view pnext) {
  std::int64_t value;
  return read_i64(pnext, value) && value >= 0 && value <= 2147483647;
}

// TLEN: an integer in [-(2^31 - 1), 2^31 - 1].
inline bool is_valid_tlen(std::string_view tlen) {
  std::int64_t value;
  return read_i64(tlen, value) && value >= -2147483647 && value <= 2147483647;
}

}  // namespace seqvet
