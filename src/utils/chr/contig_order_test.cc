/*
 * Checks the contig order from three sides: the key built for a single name, a whole list put in
 * order by std::sort, and the result of comparing two names. The key table covers how a name is
 * classed, and the other two tests rest on that classing.
 */
#include "utils/chr/contig_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace seqvet {
namespace {

TEST(ContigOrderTest, Keys) {
  using C = ContigKey::Class;
  struct Case {
    std::string_view name;
    ContigKey key;
  };
  // The largest 64-bit value, 18446744073709551615, is still Numeric, while twenty nines overflow
  // and become Other with the digits as text. A bare "chr" leaves an empty core, which is Other
  // too.
  const Case kCases[] = {
      {"chr7", {C::Numeric, 7, ""}},
      {"07", {C::Numeric, 7, ""}},
      {"+7", {C::Numeric, 7, ""}},
      {"CHR18446744073709551615", {C::Numeric, 18446744073709551615ULL, ""}},
      {"chrX", {C::X, 0, ""}},
      {"y", {C::Y, 0, ""}},
      {"MT", {C::Mitochondrial, 0, ""}},
      {"chrM", {C::Mitochondrial, 0, ""}},
      {"chr", {C::Other, 0, ""}},
      {"+", {C::Other, 0, "+"}},
      {"-", {C::Other, 0, "-"}},
      {"-5", {C::Other, 0, "-5"}},
      {"chr99999999999999999999", {C::Other, 0, "99999999999999999999"}},
      {"chrUn_GL000220", {C::Other, 0, "un_gl000220"}},
      {"ch1", {C::Other, 0, "ch1"}},
      {"chr 1", {C::Other, 0, " 1"}},
      {"CHR\xC3\x89", {C::Other, 0, "\xC3\xA9"}},  // full Unicode lower-casing: É -> é
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ContigKey key = contig_key(c.name);
    // The fields are compared one by one, so a failure shows which part of the key differs.
    EXPECT_EQ(key.contig_class, c.key.contig_class);
    EXPECT_EQ(key.number, c.key.number);
    EXPECT_EQ(key.text, c.key.text);
  }
}

TEST(ContigOrderTest, SortsChromosomesThenOthers) {
  std::vector<std::string> names = {
      "chrUn_gl000220",         "chr10", "chrM", "GL000192.1", "chrY", "chr2", "chrX", "chr1",
      "chr1_KI270706v1_random", "chr22"};
  // std::sort may reorder equal elements, but no two names here share a key, so just one result is
  // possible.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return compare_contigs(a, b) < 0; });
  // The last three are all Other and go by core: "1_ki270706v1_random", "gl000192.1",
  // "un_gl000220".
  const std::vector<std::string> expected = {
      "chr1",       "chr2",          "chr10", "chr22",
      "chrX",       "chrY",          "chrM",  "chr1_KI270706v1_random",
      "GL000192.1", "chrUn_gl000220"};
  EXPECT_EQ(names, expected);
}

TEST(ContigOrderTest, PairwiseComparisons) {
  struct Case {
    std::string_view a, b;
    std::strong_ordering order;
  };
  // Different spellings can compare equal: "1" and "01" both give number 7's kind of key, Numeric
  // with the value 1.
  const Case kCases[] = {
      {"chr2", "chr10", std::strong_ordering::less},
      {"chrY", "chrM", std::strong_ordering::less},
      {"chrM", "chrUn_gl000220", std::strong_ordering::less},
      {"chr1", "Chr1", std::strong_ordering::equal},
      {"1", "01", std::strong_ordering::equal},
      {"MT", "chrM", std::strong_ordering::equal},
      {"chr18446744073709551615", "chr99999999999999999999", std::strong_ordering::less},
      {"chr99999999999999999999", "chrA", std::strong_ordering::less},
      {"abc", "abcd", std::strong_ordering::less},
      {"zz", "\xC3\xA9", std::strong_ordering::less},  // plain byte order: 0x7A < 0xC3
      {"chrZ", "chrX", std::strong_ordering::greater},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
    EXPECT_EQ(compare_contigs(c.a, c.b), c.order);
  }
}

}  // namespace
}  // namespace seqvet
