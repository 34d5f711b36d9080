/*
 * Runs a table of search paths through local_reference_path and compares the whole returned
 * string, so entry order, separators, a leading '|' and doubled colons are checked too.
 */
#include "input/reference_path.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

TEST(LocalReferencePathTest, KeepsOnlyLocalEntries) {
  struct Case {
    std::optional<std::string_view> ref_path;
    std::string expected;
  };
  // A URL such as the "ftp" case splits into "ftp" and "//x/%s", and both halves must go.
  const Case cases[] = {
      {std::nullopt, "/dev/null/%s"},
      {"", "/dev/null/%s"},
      {"/refs/%2s/%2s/%s", "/refs/%2s/%2s/%s"},
      {"/a:/b/%s", "/a:/b/%s"},
      {"/a:http://refs.example.org/%s:/b", "/a:/b"},
      {"URL=https://www.ebi.ac.uk/ena/cram/md5/%s", "/dev/null/%s"},
      {"/a:URL=http://x/%s", "/a"},
      {"ftp://x/%s", "/dev/null/%s"},
      {"|https://x/%s:|/c", "|/c"},
      {"s3://bucket/%s:/d", "/d"},
      {"http:://x/%s:/e", "/e"},  // the escaped form of a colon
      {"/with::colon:/f", "/with::colon:/f"},
      {"relative/dir", "relative/dir"},
      {"::", "::"},  // one local entry named ":"
  };
  for (const auto& c : cases) {
    // The label tells the unset path from the empty one.
    SCOPED_TRACE(c.ref_path ? std::string(*c.ref_path) : "unset");
    EXPECT_EQ(local_reference_path(c.ref_path), c.expected);
  }
}

}  // namespace
}  // namespace seqvet
