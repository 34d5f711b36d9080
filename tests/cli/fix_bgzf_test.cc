// `seqvet fix` on BGZF input, read back by the field's reference tools (bgzip, tabix, bcftools
// from Debian): the output is BGZF, and after an in-place fix the index beside the file answers
// region queries on the new data.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

namespace fs = std::filesystem;

bool have_tools() {
  return shell(fs::temp_directory_path(),
               "command -v bgzip && command -v tabix && command -v bcftools")
             .status == 0;
}

// CR LF ends and a space-separated record: fix has work to do on every line.
const std::string kVcf =
    "##fileformat=VCFv4.2\r\n"
    "##contig=<ID=chr1>\r\n##contig=<ID=chr2>\r\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\r\n"
    "chr1\t5\t.\tA\tG\t.\tPASS\t.\r\n"
    "chr1 60 . C T . PASS .\r\n"
    "chr1\t150\t.\tG\tA\t.\tPASS\t.\r\n"
    "chr2\t7\t.\tT\tC\t.\tPASS\t.\r\n";

// The data lines of a fixed plain VCF on chr1 from `from` to `to`, as a region query gives them.
std::string records_in(const std::string& text, int from, int to) {
  std::string found;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start + 1);
    start = end + 1;
    if (!line.starts_with("chr1\t")) continue;
    const int pos = std::stoi(line.substr(5));
    if (pos >= from && pos <= to) found += line;
  }
  return found;
}

TEST(FixBgzfTest, InPlaceFixRebuildsTheIndexForRegionQueries) {
  if (!have_tools()) GTEST_SKIP() << "bgzip, tabix or bcftools missing";
  for (const std::string index : {"tbi", "csi"}) {
    SCOPED_TRACE(index);
    TempDir dir;
    dir.write("plain.vcf", kVcf);
    ASSERT_EQ(run_seqvet({"fix", "plain.vcf", "-o", "fixed.vcf"}, dir.path()).status, 0);
    const std::string expected = records_in(dir.read("fixed.vcf"), 1, 100);
    ASSERT_EQ(expected, "chr1\t5\t.\tA\tG\t.\tPASS\t.\nchr1\t60\t.\tC\tT\t.\tPASS\t.\n");

    ASSERT_EQ(shell(dir.path(), "bgzip -c plain.vcf > calls.vcf.gz").status, 0);
    ASSERT_EQ(shell(dir.path(),
                    index == "csi" ? "tabix -C -p vcf calls.vcf.gz" : "tabix -p vcf calls.vcf.gz")
                  .status,
              0);
    const auto fixed = run_seqvet({"fix", "-i", "calls.vcf.gz"}, dir.path());
    ASSERT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_EQ(fixed.err, "");
    EXPECT_EQ(fixed.out,
              "✔ Fixed: Successfully fixed 'calls.vcf.gz'\n"
              "  Output written to: calls.vcf.gz\n"
              "  - Fixed delimiters on 1 lines\n"
              "  - Converted CRLF line endings on 8 lines\n"
              "  - Rebuilt index calls.vcf.gz." +
                  index + "\n");

    EXPECT_EQ(shell(dir.path(), "bgzip -t calls.vcf.gz").status, 0);
    EXPECT_EQ(shell(dir.path(), "bgzip -dc calls.vcf.gz").out, dir.read("fixed.vcf"));
    const Shell tabix = shell(dir.path(), "tabix calls.vcf.gz chr1:1-100");
    EXPECT_EQ(tabix.status, 0);
    EXPECT_EQ(tabix.out, expected);
    const Shell bcftools = shell(dir.path(), "bcftools view -H -r chr1:1-100 calls.vcf.gz");
    EXPECT_EQ(bcftools.status, 0);
    EXPECT_EQ(bcftools.out, expected);
  }
}

TEST(FixBgzfTest, OutputOfBgzfInputIsBgzfAndCanBeIndexed) {
  if (!have_tools()) GTEST_SKIP() << "bgzip, tabix or bcftools missing";
  TempDir dir;
  dir.write("plain.vcf", kVcf);
  ASSERT_EQ(shell(dir.path(), "bgzip -c plain.vcf > in.vcf.gz").status, 0);
  ASSERT_EQ(run_seqvet({"fix", "in.vcf.gz", "-o", "out.vcf.gz"}, dir.path()).status, 0);
  const std::string out = dir.read("out.vcf.gz");
  ASSERT_GE(out.size(), 18u);
  EXPECT_EQ(out.substr(12, 2), "BC");
  EXPECT_EQ(shell(dir.path(), "bgzip -t out.vcf.gz && tabix -p vcf out.vcf.gz").status, 0);
  EXPECT_EQ(shell(dir.path(), "tabix out.vcf.gz chr2").out, "chr2\t7\t.\tT\tC\t.\tPASS\t.\n");
}

TEST(FixBgzfTest, IndexThatCannotBeRebuiltIsRemovedWithAWarning) {
  if (!have_tools()) GTEST_SKIP() << "bgzip, tabix or bcftools missing";
  TempDir dir;
  dir.write("sorted.bed", "chr1\t10\t20\nchr1\t50\t60\n");
  dir.write("unsorted.bed", "chr1\t50\t60\nchr1\t10\t20\n");
  // An index of the sorted records left beside the unsorted ones.
  ASSERT_EQ(shell(dir.path(),
                  "bgzip -c sorted.bed > r.bed.gz && tabix -p bed r.bed.gz && "
                  "bgzip -c unsorted.bed > r.bed.gz")
                .status,
            0);
  const auto result = run_seqvet({"fix", "-i", "r.bed.gz"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "✔ Fixed: Successfully fixed 'r.bed.gz'\n"
            "  Output written to: r.bed.gz\n");
  EXPECT_EQ(result.err,
            "Warning: removed the stale index 'r.bed.gz.tbi': it cannot be rebuilt because the "
            "records are not sorted: line 2 (chr1 10) comes after position 50; sort the records "
            "with `seqvet fix --sort`, then index the file again with tabix\n");
  EXPECT_FALSE(fs::exists(dir.path() / "r.bed.gz.tbi"));

  // The way out works: sorted, the file can be indexed again.
  ASSERT_EQ(run_seqvet({"fix", "-i", "--sort", "r.bed.gz"}, dir.path()).status, 0);
  EXPECT_EQ(shell(dir.path(), "tabix -p bed r.bed.gz && tabix r.bed.gz chr1:1-30").out,
            "chr1\t10\t20\n");
}

TEST(FixBgzfTest, PlainGzipInputKeepsTheGzipHeaderOfBefore) {
  TempDir dir;
  dir.write("plain.vcf", kVcf);
  ASSERT_EQ(run_seqvet({"fix", "plain.vcf", "-o", "fixed.vcf"}, dir.path()).status, 0);
  ASSERT_EQ(shell(dir.path(), "gzip -c plain.vcf > in.vcf.gz").status, 0);
  ASSERT_EQ(run_seqvet({"fix", "-i", "in.vcf.gz"}, dir.path()).status, 0);
  EXPECT_EQ(dir.read("in.vcf.gz").substr(0, 10),
            std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10));
  EXPECT_EQ(shell(dir.path(), "gzip -dc in.vcf.gz").out, dir.read("fixed.vcf"));
}

}  // namespace
}  // namespace seqvet::test
