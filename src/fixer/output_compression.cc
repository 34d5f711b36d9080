#include "fixer/output_compression.h"

#include "input/line_source.h"

namespace seqvet {
namespace {

constexpr unsigned char kFlagExtra = 0x04;

unsigned byte_at(std::string_view bytes, std::size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

bool is_gzip_magic(std::string_view head) {
  return head.size() >= 2 && byte_at(head, 0) == 0x1F && byte_at(head, 1) == 0x8B;
}

}  // namespace

bool is_bgzf_header(std::string_view head) {
  // ID1 ID2 CM FLG MTIME(4) XFL OS XLEN(2), then XLEN bytes of subfields: SI1 SI2 SLEN(2) data.
  if (head.size() < 12 || !is_gzip_magic(head) || byte_at(head, 2) != 8 ||
      (byte_at(head, 3) & kFlagExtra) == 0) {
    return false;
  }
  const std::size_t extra_length = byte_at(head, 10) | (byte_at(head, 11) << 8);
  if (head.size() < 12 + extra_length) return false;
  std::string_view extra = head.substr(12, extra_length);
  while (extra.size() >= 4) {
    const std::size_t length = byte_at(extra, 2) | (byte_at(extra, 3) << 8);
    if (extra[0] == 'B' && extra[1] == 'C' && length == 2 && extra.size() >= 6) return true;
    if (extra.size() < 4 + length) break;
    extra.remove_prefix(4 + length);
  }
  return false;
}

OutputCompression output_compression_for(std::string_view head, const std::string& path) {
  if (is_gzip_magic(head)) {
    return is_bgzf_header(head) ? OutputCompression::Bgzf : OutputCompression::Gzip;
  }
  // Other content, or fewer than two bytes: the name decides, so that an output keeps the
  // compression its name promises.
  return has_gzip_name(path) ? OutputCompression::Gzip : OutputCompression::Plain;
}

}  // namespace seqvet
