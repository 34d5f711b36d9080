/*
 * Runs each direction of the name conversion over a table of names and their expected results,
 * including empty, short and already converted ones.
 */
#include "utils/chr/conversion.h"

#include <gtest/gtest.h>

#include <string_view>

namespace seqvet {
namespace {

struct ConversionCase {
  std::string_view name;
  std::string_view converted;
};

TEST(ConversionTest, ToUcsc) {
  // "chrMT" stays because it has a prefix, though bare "MT" gives "chrM"; "MTX" is not
  // mitochondrial, since the whole name must match.
  constexpr ConversionCase kCases[] = {
      {"1", "chr1"},     {"X", "chrX"},    {"M", "chrM"},    {"MT", "chrM"},
      {"mt", "chrM"},    {"Mt", "chrM"},   {"chrM", "chrM"}, {"chrMT", "chrMT"},
      {"CHR2", "CHR2"},  {"Chr1", "Chr1"}, {"", "chr"},      {"GL000192.1", "chrGL000192.1"},
      {"MTX", "chrMTX"}, {"ch", "chrch"},  {"chr", "chr"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_ucsc(c.name), c.converted);
  }
}

TEST(ConversionTest, ToEnsembl) {
  // One prefix is removed at most: "chrchr1" gives "chr1".
  constexpr ConversionCase kCases[] = {
      {"chr1", "1"},   {"chrX", "X"},   {"chrM", "MT"},
      {"chrMT", "MT"}, {"CHRmt", "MT"}, {"chrm", "MT"},
      {"chrMx", "Mx"}, {"chr", ""},     {"chrUn_gl000220", "Un_gl000220"},
      {"MT", "MT"},    {"1", "1"},      {"ch", "ch"},
      {"", ""},        {"Chr10", "10"}, {"chrchr1", "chr1"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_ensembl(c.name), c.converted);
  }
}

}  // namespace
}  // namespace seqvet
