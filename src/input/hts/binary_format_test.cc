/*
 * Checks that a container is recognised from its first bytes alone. bgzf_block assembles blocks in
 * memory, and the table-driven test passes whole, cut and foreign blocks, as well as uncompressed
 * bytes, to the string_view form of binary_format_of.
 */
#include "input/hts/binary_format.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace seqvet {
namespace {

// One BGZF block (gzip member with the "BC" extra field) holding `data`; `with_bc` false gives a
// plain gzip member with an empty extra field instead.
std::string bgzf_block(const std::string& data, bool with_bc = true) {
  // Negative window bits give raw DEFLATE, since the gzip header and trailer are written by hand
  // below.
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string deflated(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(deflated.data());
  stream.avail_out = static_cast<uInt>(deflated.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  deflated.resize(stream.total_out);
  deflateEnd(&stream);

  std::string block("\x1f\x8b\x08\x04\0\0\0\0\0\xff", 10);
  // 18 is the 10 gzip header bytes plus the 8 of the extra field; the last 8 are the CRC and the
  // data length.
  const std::size_t size = 18 + deflated.size() + 8;
  if (with_bc) {
    block += std::string("\x06\0BC\x02\0", 6);
    // The size is stored minus one, low byte first: a block of 300 bytes gives 299, stored as 0x2B
    // 0x01.
    block += static_cast<char>((size - 1) & 0xFF);
    block += static_cast<char>((size - 1) >> 8);
  } else {
    block += std::string("\x06\0XY\x02\0\0\0", 8);
  }
  block += deflated;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size());
  for (uLong word : {crc, static_cast<uLong>(data.size())}) {
    for (int i = 0; i < 4; ++i) block += static_cast<char>((word >> (8 * i)) & 0xFF);
  }
  return block;
}

TEST(BinaryFormatTest, ContainersAreKnownByTheirFirstBytes) {
  const std::string bam = bgzf_block(std::string("BAM\1\x10\0\0\0@HD\tVN:1.6\n", 17));
  struct Case {
    const char* name;
    std::string head;
    std::optional<BinaryFormat> expected;
  };
  // Cutting 9 bytes removes the 8-byte trailer and the last DEFLATE byte, yet the magic still
  // inflates. A cut at 17 loses the high byte of the block size; a cut at 19 leaves one DEFLATE
  // byte, too few to yield the magic.
  const Case cases[] = {
      {"bam", bam, BinaryFormat::Bam},
      {"bcf", bgzf_block(std::string("BCF\2\2", 5)), BinaryFormat::Bcf},
      {"cram", std::string("CRAM\3\0", 6), BinaryFormat::Cram},
      {"bgzf text", bgzf_block("##fileformat=VCFv4.2\n"), std::nullopt},
      {"gzip without BC", bgzf_block(std::string("BAM\1", 4), false), std::nullopt},
      {"bam cut inside its first block", bam.substr(0, bam.size() - 9), BinaryFormat::Bam},
      {"bam cut inside its header", bam.substr(0, 17), std::nullopt},
      {"bam cut before its first data", bam.substr(0, 19), std::nullopt},
      {"bam magic uncompressed", std::string("BAM\1", 4), std::nullopt},
      {"old BCF", bgzf_block(std::string("BCF\4", 4)), std::nullopt},
      {"short", "CRA", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(binary_format_of(c.head), c.expected);
  }
}

}  // namespace
}  // namespace seqvet
