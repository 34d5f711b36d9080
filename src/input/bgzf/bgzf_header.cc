#include "input/bgzf/bgzf_header.h"

#include "utils/little_endian.h"

namespace seqvet {
namespace {

constexpr unsigned kFlagExtra = 0x04;

unsigned byte_at(std::string_view bytes, std::size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

// Whether `head` starts as a gzip header (method deflate) with an extra field.
bool starts_gzip_with_extra(std::string_view head) {
  return head.size() >= 4 && byte_at(head, 0) == 0x1F && byte_at(head, 1) == 0x8B &&
         byte_at(head, 2) == 8 && (byte_at(head, 3) & kFlagExtra) != 0;
}

}  // namespace

std::size_t bgzf_header_extent(std::string_view head) {
  // Bytes that cannot begin a BGZF header need no more: a pipe is never waited on for them.
  if (head.size() < 12 || !starts_gzip_with_extra(head)) return 12;
  return 12 + little_endian_16(head.data() + 10);
}

std::optional<BgzfHeader> read_bgzf_header(std::string_view head) {
  // ID1 ID2 CM FLG MTIME(4) XFL OS XLEN(2), then XLEN bytes of subfields: SI1 SI2 SLEN(2) data.
  if (head.size() < 12 || !starts_gzip_with_extra(head)) return std::nullopt;
  const std::size_t extra_length = little_endian_16(head.data() + 10);
  if (head.size() < 12 + extra_length) return std::nullopt;
  std::string_view extra = head.substr(12, extra_length);
  while (extra.size() >= 4) {
    const std::size_t length = little_endian_16(extra.data() + 2);
    if (extra[0] == 'B' && extra[1] == 'C' && length == 2 && extra.size() >= 6) {
      BgzfHeader header;
      header.block_size = little_endian_16(extra.data() + 4) + std::size_t{1};
      if (byte_at(head, 3) == kFlagExtra) header.header_size = 12 + extra_length;
      return header;
    }
    if (extra.size() < 4 + length) break;
    extra.remove_prefix(4 + length);
  }
  return std::nullopt;
}

}  // namespace seqvet
