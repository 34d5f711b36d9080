/*
 * Checks on disk what becomes of a temporary file: renaming is refused once its name points
 * elsewhere, and the file goes away with its owner unless it was renamed.
 */
#include "fixer/temp_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fixer/fix_test_util.h"

namespace seqvet {
namespace {

TEST(TempFileTest, WritesGoThroughTheCreatedFileNeverThroughItsName) {
  testing::ScratchDir dir;
  const std::string victim = dir.write("victim", "precious\n");
  const std::string target = dir.write("a.vcf", "old\n");
  auto temp = create_temp_file(dir.path());
  ASSERT_TRUE(temp.has_value()) << temp.error().text;
  // Someone swaps the temporary name for a link to another file.
  ASSERT_EQ(::unlink(temp->path().c_str()), 0);
  // The link leads to the victim, so a write that reopened the name would land there; the
  // descriptor still refers to the unlinked file.
  ASSERT_EQ(::symlink(victim.c_str(), temp->path().c_str()), 0);
  ASSERT_EQ(::write(temp->fd(), "new\n", 4), 4);

  const auto renamed = temp->rename_onto(target);
  ASSERT_FALSE(renamed.has_value());
  EXPECT_NE(renamed.error().text.find("was replaced by another file"), std::string::npos);
  EXPECT_EQ(testing::read_file(victim), "precious\n");
  EXPECT_EQ(testing::read_file(target), "old\n");
}

TEST(TempFileTest, RemovedUnlessRenamed) {
  testing::ScratchDir dir;
  const std::string target = dir.write("a.vcf", "old\n");
  std::string kept_path;
  {
    // Both owners end with this block, so the checks after it see what their destructors left.
    auto dropped = create_temp_file(dir.path());
    ASSERT_TRUE(dropped.has_value());
    auto kept = create_temp_file(dir.path());
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(::write(kept->fd(), "new\n", 4), 4);
    ASSERT_TRUE(kept->rename_onto(target).has_value());
  }
  EXPECT_EQ(testing::read_file(target), "new\n");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++entries;
  }
  // The entry left is a.vcf: the renamed file took over that name instead of adding one.
  EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace seqvet
