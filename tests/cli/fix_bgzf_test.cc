// `seqvet fix` on BGZF input, read back by the field's reference tools (bgzip, tabix, bcftools
// from Debian): the output is BGZF.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

namespace fs = std::filesystem;

struct Shell {
  int status = -1;
  std::string out;
};

// Runs `command` with sh in `dir`; standard error is discarded.
Shell shell(const fs::path& dir, const std::string& command) {
  Shell result;
  FILE* pipe = ::popen(("cd '" + dir.string() + "' && " + command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return result;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
    result.out.append(chunk, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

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
