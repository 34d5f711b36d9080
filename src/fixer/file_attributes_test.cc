#include "fixer/file_attributes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fixer/fix_test_util.h"
#include "fixer/unique_fd.h"

namespace seqvet {
namespace {

std::string attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? std::string("<none>") : std::string(value, static_cast<std::size_t>(size));
}

TEST(FileAttributesTest, CopiesModeAndExtendedAttributesAndDropsOthers) {
  testing::ScratchDir dir;
  const std::string from = dir.write("from", "a\n");
  const std::string to = dir.write("to", "b\n");
  if (::setxattr(from.c_str(), "user.origin", "lab-7", 5, 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system (errno " << errno << ")";
  }
  ASSERT_EQ(::setxattr(to.c_str(), "user.stale", "x", 1, 0), 0);
  ASSERT_EQ(::chmod(from.c_str(), 02640), 0);
  ASSERT_EQ(::chmod(to.c_str(), 0600), 0);

  const UniqueFd from_fd(::open(from.c_str(), O_RDONLY));
  const UniqueFd to_fd(::open(to.c_str(), O_RDWR));
  ASSERT_TRUE(from_fd && to_fd);
  const auto copied = copy_file_attributes(from_fd.get(), to_fd.get());
  ASSERT_TRUE(copied.has_value()) << copied.error().text;

  struct stat status {};
  ASSERT_EQ(::stat(to.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 02640u);
  EXPECT_EQ(attribute(to, "user.origin"), "lab-7");
  EXPECT_EQ(attribute(to, "user.stale"), "<none>");
}

TEST(FileAttributesTest, CopiesOwnerAndGroupWherePermitted) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  testing::ScratchDir dir;
  const std::string from = dir.write("from", "a\n");
  const std::string to = dir.write("to", "b\n");
  ASSERT_EQ(::chown(from.c_str(), 65534, 65534), 0);
  const UniqueFd from_fd(::open(from.c_str(), O_RDONLY));
  const UniqueFd to_fd(::open(to.c_str(), O_RDWR));
  ASSERT_TRUE(copy_file_attributes(from_fd.get(), to_fd.get()).has_value());
  struct stat status {};
  ASSERT_EQ(::stat(to.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
}

}  // namespace
}  // namespace seqvet
