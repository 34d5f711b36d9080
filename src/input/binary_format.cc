#include "input/binary_format.h"

#include <zlib.h>

#include <array>
#include <cstdint>

#include "input/input_file.h"

namespace seqvet {
namespace {

// A BGZF block begins with a gzip header whose only extra subfield is "BC" holding the block's
// size minus one.
constexpr std::size_t kBgzfHeaderSize = 18;

unsigned byte_at(std::string_view bytes, std::size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

// The size of the BGZF block at the start of `head`, or 0 when it does not begin one.
std::size_t bgzf_block_size(std::string_view head) {
  if (head.size() < kBgzfHeaderSize) return 0;
  const bool gzip_with_extra = byte_at(head, 0) == 0x1F && byte_at(head, 1) == 0x8B &&
                               byte_at(head, 2) == 8 && (byte_at(head, 3) & 0x04) != 0;
  const bool bc_field = byte_at(head, 10) == 6 && byte_at(head, 11) == 0 && head[12] == 'B' &&
                        head[13] == 'C' && byte_at(head, 14) == 2 && byte_at(head, 15) == 0;
  if (!gzip_with_extra || !bc_field) return 0;
  return (byte_at(head, 16) | (byte_at(head, 17) << 8)) + 1;
}

// The first bytes of the data of the BGZF block at the start of `head` (fewer when it holds
// fewer or cannot be inflated).
std::string_view inflate_start(std::string_view head, std::array<char, 4>& out) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) return {};
  const std::string_view deflated = head.substr(kBgzfHeaderSize);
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
  const std::size_t block = bgzf_block_size(head);
  if (block <= kBgzfHeaderSize) return std::nullopt;
  // A first block cut short still tells its first bytes: the file is then a truncated container.
  std::array<char, 4> out;
  const std::string_view data = inflate_start(head.substr(0, block), out);
  if (data == std::string_view("BAM\1", 4)) return BinaryFormat::Bam;
  if (data == std::string_view("BCF\2", 4)) return BinaryFormat::Bcf;
  return std::nullopt;
}

std::optional<BinaryFormat> binary_format_of(InputFile& file) {
  const std::string_view head = file.peek(kBgzfHeaderSize);
  if (head.substr(0, 4) == "CRAM") return BinaryFormat::Cram;
  const std::size_t block = bgzf_block_size(head);
  if (block <= kBgzfHeaderSize) return std::nullopt;
  return binary_format_of(file.peek(block));
}

}  // namespace seqvet
