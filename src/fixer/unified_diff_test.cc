/*
 * Compares whole diffs for small inputs, and the start and size of the diff for a long one. The
 * table cases hold hunks only, and the loop puts the two header lines in front of them.
 */
#include "fixer/unified_diff.h"

#include <gtest/gtest.h>

#include <string>

namespace seqvet {
namespace {

struct DiffCase {
  const char* name;
  std::string before;
  std::string after;
  std::string hunks;  // the diff after its two header lines
};

// Numbered lines "1\n" to "n\n" with the given lines replaced.
std::string numbered(int n, int changed_from = 0, int changed_to = -1) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    if (i >= changed_from && i <= changed_to) text += 'x';
    text += std::to_string(i);
    text += '\n';
  }
  return text;
}

TEST(UnifiedDiffTest, HunksAsDiffWritesThem) {
  const DiffCase cases[] = {
      {"one line changed in the middle", numbered(9), numbered(9, 5, 5),
       "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+x5\n 6\n 7\n 8\n"},
      {"first line changed", "a\nb\n", "A\nb\n", "@@ -1,2 +1,2 @@\n-a\n+A\n b\n"},
      {"a line removed", "a\n\nb\n", "a\nb\n", "@@ -1,3 +1,2 @@\n a\n-\n b\n"},
      {"a line end added", "a\nb", "a\nb\n",
       "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
      {"a single line without its end", "a", "b\n",
       "@@ -1 +1 @@\n-a\n\\ No newline at end of file\n+b\n"},
      {"everything removed", "a\nb\n", "", "@@ -1,2 +0,0 @@\n-a\n-b\n"},
      {"added to an empty file", "", "a\n", "@@ -0,0 +1 @@\n+a\n"},
      {"changes far apart give two hunks", numbered(20),
       numbered(20, 2, 2).replace(numbered(20, 2, 2).find("18\n"), 3, "y18\n"),
       "@@ -1,5 +1,5 @@\n 1\n-2\n+x2\n 3\n 4\n 5\n@@ -15,6 +15,6 @@\n 15\n 16\n 17\n-18\n+y18\n"
       " 19\n 20\n"},
      {"changes close together share a hunk", numbered(12),
       numbered(12, 3, 3).replace(numbered(12, 3, 3).find("9\n"), 2, "x9\n"),
       "@@ -1,12 +1,12 @@\n 1\n 2\n-3\n+x3\n 4\n 5\n 6\n 7\n 8\n-9\n+x9\n 10\n 11\n 12\n"},
      {"records moved by a sort", "h\nc\t1\na\t1\nb\t1\n", "h\na\t1\nb\t1\nc\t1\n",
       "@@ -1,4 +1,4 @@\n h\n-c\t1\n a\t1\n b\t1\n+c\t1\n"},
      {"a line that occurs once on each side anchors", "x\nx\ny\nx\n", "x\ny\nx\nx\n",
       "@@ -1,4 +1,4 @@\n x\n-x\n y\n+x\n x\n"},
      {"lines without unique ones matched exactly", "x\ny\nx\ny\n", "y\nx\ny\nx\n",
       "@@ -1,4 +1,4 @@\n-x\n y\n x\n y\n+x\n"},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unified_diff(c.before, c.after, "in.bed", "in.bed"),
              "--- in.bed\n+++ in.bed\n" + c.hunks);
  }
}

TEST(UnifiedDiffTest, EqualTextsGiveNoDiff) {
  // Equality is tested before anything is written, so neither headers nor the marker for a missing
  // line end appear.
  EXPECT_EQ(unified_diff("a\nb", "a\nb", "x", "x"), "");
  EXPECT_EQ(unified_diff("", "", "x", "x"), "");
}

// Every line changed in a long file (line ends converted): one hunk, found without quadratic
// work.
TEST(UnifiedDiffTest, EveryLineOfALongFileChanged) {
  std::string before;
  std::string after;
  for (int i = 0; i < 200000; ++i) {
    before += "chr1\t" + std::to_string(i) + "\r\n";
    after += "chr1\t" + std::to_string(i) + "\n";
  }
  const std::string diff = unified_diff(before, after, "a", "a");
  EXPECT_TRUE(diff.starts_with("--- a\n+++ a\n@@ -1,200000 +1,200000 @@\n-chr1\t0\r\n"))
      << diff.substr(0, 80);
  // 12 bytes of file headers, 26 of hunk header, both texts whole, and one mark for each of the 2
  // * 200000 lines.
  EXPECT_EQ(diff.size(), 12 + 26 + before.size() + after.size() + 2 * 200000);
}

}  // namespace
}  // namespace seqvet
