/*
 * Builds a small tree of symbolic links in a scratch directory and checks the path text
 * link_target returns for it. The expectations are joined, not normalized, paths, so "sub/.."
 * stays in them. Relative links, an absolute link, a dangling link, a missing name and a loop go
 * through the same call.
 */
#include "fixer/link_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fixer/fix_test_util.h"

namespace seqvet {
namespace {

TEST(LinkTargetTest, FollowsEachLinkFromItsOwnDirectory) {
  testing::ScratchDir dir;
  dir.write("data.vcf", "x");
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("../data.vcf", dir.file("sub/inner").c_str()), 0);
  ASSERT_EQ(::symlink("sub/inner", dir.file("outer").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("outer").c_str(), dir.file("absolute").c_str()), 0);
  ASSERT_EQ(::symlink("missing.vcf", dir.file("dangling").c_str()), 0);
  // This link names itself, so following it never reaches a non-link and the count of links runs
  // out.
  ASSERT_EQ(::symlink("loop", dir.file("loop").c_str()), 0);

  EXPECT_EQ(link_target(dir.file("data.vcf")), dir.file("data.vcf"));
  EXPECT_EQ(link_target(dir.file("outer")), dir.path() + "/sub/../data.vcf");
  EXPECT_EQ(link_target(dir.file("absolute")), dir.path() + "/sub/../data.vcf");
  EXPECT_EQ(link_target(dir.file("dangling")), dir.file("missing.vcf"));
  EXPECT_EQ(link_target(dir.file("nothing")), dir.file("nothing"));
  // A link named without a directory leads from the current one.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // "outer" has no slash, so its target "sub/inner" is taken as it is; the next target is joined
  // to "sub".
  EXPECT_EQ(link_target("outer"), "sub/../data.vcf");
  std::filesystem::current_path(previous);
  const auto loop = link_target(dir.file("loop"));
  ASSERT_FALSE(loop.has_value());
  EXPECT_EQ(loop.error().text, "Too many levels of symbolic links (os error 40)");
}

}  // namespace
}  // namespace seqvet
