/*
 * Checks the naming of default outputs, the directory part of paths, and the test for an output
 * that is its own input. The first two are tables of pure text cases. The last is split into paths
 * that do not exist, where only the text can match, and real files in a scratch directory, where
 * links have to be resolved.
 */
#include "fixer/output_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "fixer/fix_test_util.h"

namespace seqvet {
namespace {

struct NameCase {
  std::string input;
  std::string expected;
};

TEST(DefaultOutputPathTest, Table) {
  const NameCase cases[] = {
      {"calls.vcf", "calls.fixed.vcf"},
      {"calls.vcf.gz", "calls.vcf.fixed.gz"},
      {"reads", "reads.fixed"},
      {".hidden", ".hidden.fixed"},
      {".hidden.bed", ".hidden.fixed.bed"},
      {"a.", "a.fixed"},
      {"data/x.bed", "data/x.fixed.bed"},
      {"/abs/dir.v2/reads", "/abs/dir.v2/reads.fixed"},
      {"x\xFF.vcf", "x\xEF\xBF\xBD.fixed.vcf"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(default_output_path(c.input), c.expected);
  }
}

TEST(DirectoryOfTest, Table) {
  // The root stays "/" although other separators before the last component are dropped.
  const NameCase cases[] = {
      {"a.vcf", "."}, {"d/a.vcf", "d"}, {"d//a.vcf", "d"}, {"/a.vcf", "/"}, {"/x/y/a.vcf", "/x/y"}};
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(directory_of(c.input), c.expected);
  }
}

TEST(RefersToSameFileTest, EqualComponentsWithoutResolving) {
  // Nothing is created for these paths, so a match can come only from comparing components, with
  // doubled and trailing separators ignored.
  EXPECT_TRUE(refers_to_same_file("missing/a.vcf", "missing//a.vcf/"));
  EXPECT_TRUE(refers_to_same_file("/missing/a.vcf", "/missing/a.vcf"));
  EXPECT_FALSE(refers_to_same_file("missing/a.vcf", "/missing/a.vcf"));
  EXPECT_FALSE(refers_to_same_file("missing/a.vcf", "missing/b.vcf"));
}

TEST(RefersToSameFileTest, ResolvesDotPathsLinksAndHardLinks) {
  testing::ScratchDir dir;
  const std::string input = dir.write("a.vcf", "x\n");
  const std::string other = dir.write("b.vcf", "x\n");
  ASSERT_EQ(::symlink(input.c_str(), dir.file("link.vcf").c_str()), 0);
  ASSERT_EQ(::link(input.c_str(), dir.file("hard.vcf").c_str()), 0);
  EXPECT_TRUE(refers_to_same_file(dir.path() + "/./a.vcf", input));
  EXPECT_TRUE(refers_to_same_file(dir.file("link.vcf"), input));
  // The two names have different canonical paths, so this passes only through the device and inode
  // comparison.
  EXPECT_TRUE(refers_to_same_file(dir.file("hard.vcf"), input));
  // Both files hold the same bytes: identity counts, not content.
  EXPECT_FALSE(refers_to_same_file(other, input));
  EXPECT_FALSE(refers_to_same_file(dir.file("new.vcf"), input));
}

}  // namespace
}  // namespace seqvet
