/*
 * Checks how the first bytes of an input and its name together decide the compression of the
 * output. The table holds heads with the gzip magic, where the name has no say, and heads without
 * it, where the name decides.
 */
#include "fixer/output_compression.h"

#include <gtest/gtest.h>

#include <string>

namespace seqvet {
namespace {

// A gzip header (ID1 ID2 CM FLG MTIME XFL OS) with FEXTRA and the given extra field.
std::string header_with_extra(const std::string& extra) {
  // The explicit length of 10 keeps the NUL bytes, at which a plain literal would end. FLG 04
  // announces the extra field.
  std::string head("\x1F\x8B\x08\x04\x00\x00\x00\x00\x00\xFF", 10);
  // The length goes low byte first: 6 bytes of extra field give 06 00.
  head += static_cast<char>(extra.size() & 0xFF);
  head += static_cast<char>(extra.size() >> 8);
  return head + extra;
}

const std::string kBcSubfield("BC\x02\x00\x1B\x00", 6);

TEST(OutputCompressionTest, GzipContentOrElseAGzipName) {
  const struct {
    std::string head;
    std::string path;
    OutputCompression expected;
  } cases[] = {
      {header_with_extra(kBcSubfield), "a.vcf", OutputCompression::Bgzf},
      {std::string("\x1F\x8B\x08\x00", 4), "a.vcf", OutputCompression::Gzip},
      {"##fileformat", "a.vcf.gz", OutputCompression::Gzip},
      {"##fileformat", "a.vcf", OutputCompression::Plain},
      {"", "a.vcf.GZ", OutputCompression::Gzip},
      {"#", "a.vcf.bgz", OutputCompression::Gzip},
      {"", "a.vcf", OutputCompression::Plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(output_compression_for(c.head, c.path), c.expected);
  }
}

}  // namespace
}  // namespace seqvet
