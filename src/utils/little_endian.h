#pragma once

#include <cstdint>

namespace seqvet {

// Unsigned integers stored least significant byte first (gzip and BGZF headers and trailers),
// read from `bytes` whatever their alignment.
inline std::uint16_t little_endian_16(const void* bytes) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

inline std::uint32_t little_endian_32(const void* bytes) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
         std::uint32_t{b[3]} << 24;
}

}  // namespace seqvet
