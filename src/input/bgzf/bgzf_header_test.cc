/*
 * Checks how a BGZF header is told from other bytes and what is read from it, on headers built in
 * memory with chosen flags and extra fields. One table of cases covers recognition alone, the
 * other the block size and the start of the compressed data.
 */
#include "input/bgzf/bgzf_header.h"

#include <gtest/gtest.h>

#include <string>

namespace seqvet {
namespace {

// A gzip header (ID1 ID2 CM FLG MTIME XFL OS) with the given flags and extra field.
std::string header_with_extra(const std::string& extra, char flags = '\x04') {
  std::string head("\x1F\x8B\x08", 3);
  head += flags;
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  head += std::string("\x00\x00\x00\x00\x00\xFF", 6);
  // XLEN is stored low byte first: 6 bytes of extra field give 06 00.
  head += static_cast<char>(extra.size() & 0xFF);
  head += static_cast<char>(extra.size() >> 8);
  return head + extra;
}

const std::string kBcSubfield("BC\x02\x00\x1B\x00", 6);  // a block of 0x1B + 1 = 28 bytes

// A BC subfield with a length other than 2 is skipped like a foreign one. The header cut to 15
// bytes announces 6 bytes of extra field but holds 3.
TEST(BgzfHeaderTest, BgzfIsTheBcSubfieldInTheHeader) {
  const struct {
    std::string name;
    std::string head;
    bool bgzf;
  } cases[] = {
      {"bgzip's header", header_with_extra(kBcSubfield), true},
      {"BC after another subfield", header_with_extra(std::string("XY\x01\x00z", 5) + kBcSubfield),
       true},
      {"plain gzip header", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10), false},
      {"extra field without BC", header_with_extra(std::string("XY\x02\x00zz", 6)), false},
      {"BC of the wrong length", header_with_extra(std::string("BC\x04\x00zzzz", 8)), false},
      {"extra field cut short", header_with_extra(kBcSubfield).substr(0, 15), false},
      {"not gzip", "BC\x02\x00 plain text", false},
      {"a method other than deflate", "\x1F\x8B\x07" + header_with_extra(kBcSubfield).substr(3),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_bgzf_header(c.head), c.bgzf);
  }
}

// The data starts at 12 + XLEN: 12 + 6 = 18 for BC alone, 12 + 5 + 6 = 23 after the XY subfield.
// The largest stored value, 0xFFFF, plus 1 gives 65536. With any flag besides 0x04 the block size
// is still known, but the header size is 0.
TEST(BgzfHeaderTest, BlockSizeAndWhereTheDataStarts) {
  const struct {
    std::string name;
    std::string head;
    std::size_t block_size;
    std::size_t header_size;
  } cases[] = {
      {"bgzip's header", header_with_extra(kBcSubfield), 28, 18},
      {"largest block", header_with_extra(std::string("BC\x02\x00\xFF\xFF", 6)), 65536, 18},
      {"BC after another subfield", header_with_extra(std::string("XY\x01\x00z", 5) + kBcSubfield),
       28, 23},
      // A name, comment or header CRC after the extra field: the data's start is not known.
      {"with a name", header_with_extra(kBcSubfield, '\x0C') + "name", 28, 0},
      {"with a header CRC", header_with_extra(kBcSubfield, '\x06'), 28, 0},
      {"with a reserved flag", header_with_extra(kBcSubfield, '\x24'), 28, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto header = read_bgzf_header(c.head);
    // The lines below dereference the result, so a missing header must end the test here.
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->block_size, c.block_size);
    EXPECT_EQ(header->header_size, c.header_size);
  }
}

}  // namespace
}  // namespace seqvet
