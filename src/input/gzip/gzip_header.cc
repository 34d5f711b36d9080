/*
 * Walks the header with a running offset and keeps nothing between calls, so after Incomplete the
 * scan is repeated from the member's first byte with more input behind it.
 */
#include "input/gzip/gzip_header.h"

#include <cstddef>
#include <cstdint>

#include "utils/little_endian.h"

namespace seqvet {
namespace {

constexpr std::size_t kFixedSize = 10;
constexpr std::uint8_t kExtraFlag = 0x04;
constexpr std::uint8_t kNameFlag = 0x08;
constexpr std::uint8_t kCommentFlag = 0x10;
constexpr std::uint8_t kHeaderCrcFlag = 0x02;
constexpr std::uint8_t kReservedFlags = 0xE0;  // must be zero
constexpr std::uint8_t kDeflateMethod = 8;

// Where char is signed, 0x8B would read as a negative number and never match its constant without
// the cast.
std::uint8_t byte_at(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint8_t>(bytes[i]);
}

}  // namespace

GzipHeaderScan scan_gzip_header(std::string_view bytes) {
  if (bytes.size() < kFixedSize) return GzipHeaderScan::Incomplete;
  if (byte_at(bytes, 0) != 0x1F || byte_at(bytes, 1) != 0x8B ||
      byte_at(bytes, 2) != kDeflateMethod || (byte_at(bytes, 3) & kReservedFlags) != 0) {
    return GzipHeaderScan::Invalid;
  }
  const std::uint8_t flags = byte_at(bytes, 3);
  std::size_t size = kFixedSize;
  if (flags & kExtraFlag) {
    if (bytes.size() < size + 2) return GzipHeaderScan::Incomplete;
    // May step past the end of `bytes`, which the later checks turn into Incomplete; an extra
    // length of 6 moves `size` from 10 to 18.
    size += 2 + std::size_t{little_endian_16(bytes.data() + size)};
  }
  // The name is stored before the comment, so this order matters.
  for (const std::uint8_t text_flag : {kNameFlag, kCommentFlag}) {
    if ((flags & text_flag) == 0) continue;
    const std::size_t nul = size < bytes.size() ? bytes.find('\0', size) : std::string_view::npos;
    if (nul == std::string_view::npos) return GzipHeaderScan::Incomplete;
    size = nul + 1;
  }
  if (flags & kHeaderCrcFlag) size += 2;
  return bytes.size() < size ? GzipHeaderScan::Incomplete : GzipHeaderScan::Complete;
}

}  // namespace seqvet
