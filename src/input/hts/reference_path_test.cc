#include "input/hts/reference_path.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

TEST(LocalReferencePathTest, KeepsOnlyLocalEntries) {
  struct Case {
    std::optional<std::string_view> ref_path;
    std::string expected;
  };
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
      // URLs in the spellings htslib also takes: one slash, escaped colons, a '|' before them,
      // any scheme. A scheme word split off at its colon goes with them.
      {"http:/127.0.0.1:8765/%s", "/127.0.0.1:8765/%s"},
      {"http::/127.0.0.1::18765/%s", "/dev/null/%s"},
      {"https::/h/%s:/g", "/g"},
      {"ftp::/h/%s", "/dev/null/%s"},
      {"|http::/h/%s:|/g", "|/g"},
      {"s3+https::/bucket/%s:/g", "/g"},
      {"http:h/%s:/g", "h/%s:/g"},
      {"file::/refs/%s:/g", "/g"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ref_path ? std::string(*c.ref_path) : "unset");
    EXPECT_EQ(local_reference_path(c.ref_path), c.expected);
  }
}

TEST(LocalReferencePathTest, CacheIsSearchedFirstWhenLocal) {
  struct Case {
    std::optional<std::string_view> ref_path;
    std::optional<std::string_view> ref_cache;
    std::string expected;
  };
  const Case cases[] = {
      {"/a", "/cache/%2s/%2s/%s", "/cache/%2s/%2s/%s:/a"},
      {std::nullopt, "/cache/%s", "/cache/%s"},
      {"/a", "", "/a"},
      {"/a", "http://x/%s", "/a"},
      {std::nullopt, "http::/x/%s", "/dev/null/%s"},
      {"/a", "/with:colon/%s", "/with::colon/%s:/a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ref_cache.value_or("unset")));
    EXPECT_EQ(local_reference_path(c.ref_path, c.ref_cache), c.expected);
  }
}

}  // namespace
}  // namespace seqvet
