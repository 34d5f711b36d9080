#include "fixer/output_compression.h"

#include "input/bgzf/bgzf_header.h"
#include "input/lines/line_source.h"

namespace seqvet {
namespace {

unsigned byte_at(std::string_view bytes, std::size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

bool is_gzip_magic(std::string_view head) {
  return head.size() >= 2 && byte_at(head, 0) == 0x1F && byte_at(head, 1) == 0x8B;
}

}  // namespace

OutputCompression output_compression_for(std::string_view head, const std::string& path) {
  if (is_gzip_magic(head)) {
    return is_bgzf_header(head) ? OutputCompression::Bgzf : OutputCompression::Gzip;
  }
  // Other content, or fewer than two bytes: the name decides, so that an output keeps the
  // compression its name promises.
  return has_gzip_name(path) ? OutputCompression::Gzip : OutputCompression::Plain;
}

}  // namespace seqvet
