/*
 * Checks how marks are read from file names, and how pairs named in the options combine with those
 * found by name. Inputs are bare names, and the expected pairs are indexes into that list.
 */
#include "check/read_pairs.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

TEST(PairMarkTest, FindsTheMarkBeforeTheExtensions) {
  const struct {
    std::string_view path;
    int mate;  // 0: no mark
  } cases[] = {
      {"run/s_R1.fastq.gz", 1},
      {"run/s_R2.fastq.gz", 2},
      {"s_R1_001.fastq.gz", 1},
      {"s_R2_001.fq", 2},
      {"s_1.fq", 1},
      {"s_2.fq.bgz", 2},
      {"s.1.fastq", 1},
      {"s.2.FQ.GZ", 2},
      {"s_R3.fq", 0},
      {"s_11.fq", 0},
      {"s1.fq", 0},
      {"_1.fq", 0},
      {"s_R1x.fq", 0},
      {"s_R1.txt", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto mark = pair_mark(c.path);
    EXPECT_EQ(mark ? mark->mate : 0, c.mate);
  }
  // Mates share a key; names that differ by more than the mark do not.
  EXPECT_EQ(pair_mark("d/s_R1_001.fq.gz")->key, pair_mark("d/s_R2_001.fq.gz")->key);
  // Differences in extension, kind of mark or directory each keep two files apart.
  EXPECT_NE(pair_mark("d/s_R1.fq.gz")->key, pair_mark("d/s_R2.fq")->key);
  EXPECT_NE(pair_mark("d/s_R1.fq")->key, pair_mark("d/s_2.fq")->key);
  EXPECT_NE(pair_mark("d/s_1.fq")->key, pair_mark("e/s_2.fq")->key);
}

std::vector<InputPath> inputs(std::initializer_list<const char*> names) {
  std::vector<InputPath> paths;
  for (const char* name : names) {
    InputPath path;
    path.path = name;
    paths.push_back(path);
  }
  return paths;
}

TEST(FindReadPairsTest, PairsByNameAndByOption) {
  const auto paths =
      inputs({"a_1.fq", "a_2.fq", "b_R1.fq", "b_R2.vcf", "c.1.fq", "c.2.fq", "x.fq", "y.fq"});
  CheckOptions options;
  using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;
  // "b_R1.fq" stays alone because its would-be mate is a .vcf file, not FASTQ.
  EXPECT_EQ(find_read_pairs(paths, options).value(), (Pairs{{0, 1}, {4, 5}}));

  options.pairs = {{"y.fq", "x.fq"}, {"c.1.fq", "a_2.fq"}};
  // The named pairs claim "a_2.fq" and "c.1.fq", so "a_1.fq" and "c.2.fq" lose their mates by
  // name. The result is sorted, so {4, 1} precedes {7, 6} although it was named second, and each
  // pair keeps its own order.
  EXPECT_EQ(find_read_pairs(paths, options).value(), (Pairs{{4, 1}, {7, 6}}));

  options.pairs_by_name = false;
  options.pairs = {};
  EXPECT_EQ(find_read_pairs(paths, options).value(), Pairs{});

  options.pairs = {{"x.fq", "y.fq"}, {"a_1.fq", "x.fq"}};
  const auto twice = find_read_pairs(paths, options);
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().text, "--pairs names 'x.fq' in more than one pair");
  // One file as both of its own mates is refused too.
  options.pairs = {{"x.fq", "x.fq"}};
  EXPECT_FALSE(find_read_pairs(paths, options));
}

}  // namespace
}  // namespace seqvet
