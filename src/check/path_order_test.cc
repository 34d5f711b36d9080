/*
 * Checks compare_paths on a table of path pairs, each in both directions.
 */
#include "check/path_order.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

struct OrderCase {
  std::string_view a, b;
  std::strong_ordering expected;
};

TEST(PathOrderTest, ComparesComponentByComponent) {
  // The last row needs an unsigned comparison: 0xFF is above 0x7F as an unsigned byte but would be
  // -1, and so below it, as a signed char.
  const OrderCase cases[] = {
      {"dir/x.vcf", "dir-2/y.vcf", std::strong_ordering::less},  // "dir" is a prefix of "dir-2"
      {"a.vcf", "b.vcf", std::strong_ordering::less},
      {"d", "d/a.vcf", std::strong_ordering::less},
      {"d//a.vcf", "d/a.vcf", std::strong_ordering::equal},
      {"d/./a.vcf", "d/a.vcf", std::strong_ordering::equal},
      {"d/a.vcf/", "d/a.vcf", std::strong_ordering::equal},
      {"./d/a.vcf", "d/a.vcf", std::strong_ordering::less},  // the leading "." counts
      {"/abs", "./rel", std::strong_ordering::less},
      {"./x", "../x", std::strong_ordering::less},
      {"../x", "x", std::strong_ordering::less},
      {"B", "a", std::strong_ordering::less},  // bytes, not case-folded
      {"a\xFF", "a\x7F", std::strong_ordering::greater},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
    EXPECT_EQ(compare_paths(c.a, c.b), c.expected);
    // Putting 0 on the left reverses the order: less becomes greater and equal stays equal, which
    // is what swapped arguments must give.
    EXPECT_EQ(compare_paths(c.b, c.a), 0 <=> (c.expected <=> 0));
  }
}

}  // namespace
}  // namespace seqvet
