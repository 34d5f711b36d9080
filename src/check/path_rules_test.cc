#include "check/path_rules.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

TEST(PathRulesTest, GlobMatchesTheFileOrADirectoryAboveIt) {
  struct Case {
    std::string_view glob;
    std::string_view relative;
    bool matches;
  };
  const Case cases[] = {
      {"legacy/**", "legacy/a.bed", true},
      {"legacy/**", "legacy/x/y/a.bed", true},
      {"legacy/**", "new/legacy/a.bed", false},
      {"legacy", "legacy/x/a.bed", true},  // a name at any depth: the directory
      {"legacy", "new/legacy/a.bed", true},
      {"legacy/", "legacy/a.bed", true},  // directories only
      {"a.bed/", "x/a.bed", false},
      {"*.g.vcf", "calls/s1.g.vcf", true},
      {"*.g.vcf", "calls/s1.vcf", false},
      {"calls/*.vcf", "calls/x/s1.vcf", false},  // '*' stays within one component
      {"calls/*/s1.vcf", "calls/x/s1.vcf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.glob) + " " + std::string(c.relative));
    EXPECT_EQ(path_rules_match(c.glob, c.relative), c.matches);
  }
}

TEST(PathRulesTest, MatchingSectionsNarrowTheRunsRules) {
  CheckOptions options;
  options.rules = *RuleSelection::from_lists({"BED", "GLB"}, {});
  options.per_path = {
      PathRules{"/p", "legacy/**", *RuleSelection::from_lists({}, {"BED008"})},
      PathRules{"/p", "*.tmp.bed", *RuleSelection::from_lists({"GLB"}, {})},
  };
  auto allows = [&](std::string_view path, std::string_view code) {
    return rules_for_path(path, options).allows(code);
  };
  EXPECT_TRUE(allows("/p/new/a.bed", "BED008"));
  EXPECT_FALSE(allows("/p/legacy/a.bed", "BED008"));
  EXPECT_TRUE(allows("/p/legacy/a.bed", "BED001"));
  EXPECT_FALSE(allows("/p/legacy/a.bed", "VCF001"));  // the run's selection still holds
  // Both sections match: only the GLB rules are left.
  EXPECT_FALSE(allows("/p/legacy/x.tmp.bed", "BED001"));
  EXPECT_TRUE(allows("/p/legacy/x.tmp.bed", "GLB001"));
  // Paths are compared below the base, lexically; outside it nothing matches.
  EXPECT_FALSE(allows("/p/new/../legacy/a.bed", "BED008"));
  EXPECT_TRUE(allows("/q/legacy/a.bed", "BED008"));
  EXPECT_TRUE(allows("/plegacy/a.bed", "BED008"));
  EXPECT_TRUE(allows("-", "BED008"));
}

}  // namespace
}  // namespace seqvet
