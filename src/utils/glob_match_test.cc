/*
 * Runs glob_match over a table of patterns and paths, covering wildcards within a component and
 * "**" at the start, middle and end.
 */
#include "utils/glob_match.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

TEST(GlobMatchTest, MatchesLikeGitignorePatterns) {
  struct Case {
    const char* pattern;
    const char* path;
    bool matches;
  };
  constexpr Case kCases[] = {
      {"*.bed", "a.bed", true},
      {"*.bed", "dir/a.bed", false},  // '*' stays within one component
      {"legacy/**", "legacy/a.bed", true},
      {"legacy/**", "legacy/x/y/a.bed", true},
      {"legacy/**", "legacy", false},
      {"**/tmp", "tmp", true},
      {"**/tmp", "a/b/tmp", true},
      {"**/tmp", "a/b/tmp2", false},
      {"a/**/b.vcf", "a/b.vcf", true},
      {"a/**/b.vcf", "a/x/y/b.vcf", true},
      {"a/**/b.vcf", "c/a/b.vcf", false},
      {"data/?.fa", "data/x.fa", true},
      {"data/?.fa", "data/xy.fa", false},
      {"data/?.fa", "data//", false},
      {"*", "", false},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},
      {"**", "anything/at/all", true},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(glob_match(c.pattern, c.path), c.matches) << c.pattern << " vs " << c.path;
  }
}

}  // namespace
}  // namespace seqvet
