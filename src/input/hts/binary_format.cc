#include "input/hts/binary_format.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "input/bgzf/bgzf_header.h"
#include "input/input_file.h"

namespace seqvet {
namespace {

// The BGZF block at the start of `head` whose DEFLATE data follow its extra field (no name,
// comment or header CRC), with some data; nothing otherwise.
std::optional<BgzfHeader> plain_bgzf_header(std::string_view head) {
  const auto header = read_bgzf_header(head);
  if (!header || header->header_size == 0 || header->block_size <= header->header_size) {
    return std::nullopt;
  }
  return header;
}

// The first bytes of the data of the BGZF block at the start of `head` (fewer when it holds
// fewer or cannot be inflated).
std::string_view inflate_start(std::string_view head, std::size_t header_size,
                               std::array<char, 4>& out) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) return {};
  const std::string_view deflated = head.substr(std::min(header_size, head.size()));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  stream.avail_in = static_cast<uInt>(deflated.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  (void)inflate(&stream, Z_SYNC_FLUSH);
  const std::size_t produced = out.size() - stream.avail_out;
  inflateEnd(&stream);
  return std::string_view(out.data(), produced);
}

}  // namespace

std::string_view binary_format_name(BinaryFormat format) {
  switch (format) {
    case BinaryFormat::Bam:
      return "BAM";
    case BinaryFormat::Cram:
      return "CRAM";
    case BinaryFormat::Bcf:
      return "BCF";
  }
  return "";
}

std::optional<BinaryFormat> binary_format_of(std::string_view head) {
  if (head.substr(0, 4) == "CRAM") return BinaryFormat::Cram;
  const auto header = plain_bgzf_header(head);
  if (!header) return std::nullopt;
  // A first block cut short still tells its first bytes: the file is then a truncated container.
  std::array<char, 4> out;
  const std::string_view data =
      inflate_start(head.substr(0, header->block_size), header->header_size, out);
  if (data == std::string_view("BAM\1", 4)) return BinaryFormat::Bam;
  if (data == std::string_view("BCF\2", 4)) return BinaryFormat::Bcf;
  return std::nullopt;
}

std::optional<BinaryFormat> binary_format_of(InputFile& file) {
  const std::string_view head = file.peek(bgzf_header_extent(file.peek(12)));
  if (head.substr(0, 4) == "CRAM") return BinaryFormat::Cram;
  const auto header = plain_bgzf_header(head);
  if (!header) return std::nullopt;
  return binary_format_of(file.peek(header->block_size));
}

}  // namespace seqvet
