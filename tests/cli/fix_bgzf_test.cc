// `seqvet fix` on BGZF input, read back by the field's reference tools (bgzip, tabix, bcftools
// from Debian): the output is BGZF, and after an in-place fix the index beside the file answers
// region queries on the new data.

#include <gtest/gtest.h>
#include <sys/statvfs.h>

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
  // Space-separated, so that the fix has something to change.
  dir.write("unsorted.bed", "chr1 50 60\nchr1\t10\t20\n");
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
            "  Output written to: r.bed.gz\n"
            "  - Fixed delimiters on 1 lines\n"
            "  Note: 1 record is out of order: add --sort\n");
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

bool has_temp_file(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with(".seqvet_tmp_")) return true;
  }
  return false;
}

// A small file system of its own (tmpfs), unmounted at the end; needs the right to mount.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& at) : at_(at) {
    fs::create_directory(at);
    mounted_ =
        shell(at.parent_path(), "mount -t tmpfs -o size=1m tmpfs '" + at.string() + "' 2>/dev/null")
            .status == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) shell(at_.parent_path(), "umount '" + at_.string() + "'");
  }
  bool mounted() const { return mounted_; }
  // Bytes free for a new file.
  unsigned long long available() const {
    struct statvfs status {};
    if (::statvfs(at_.c_str(), &status) != 0) return 0;
    return static_cast<unsigned long long>(status.f_bavail) * status.f_bsize;
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// A full disk while the new index is written fails the fix with the system's reason and leaves
// the data and the old index as they were.
TEST(FixBgzfTest, FullDiskWhileTheIndexIsWrittenFailsAndKeepsDataAndIndex) {
  if (!have_tools()) GTEST_SKIP() << "bgzip, tabix or bcftools missing";
  TempDir dir;
  SmallFileSystem small(dir.path() / "small");
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  dir.write("plain.vcf", kVcf);
  ASSERT_EQ(shell(dir.path(),
                  "bgzip -c plain.vcf > small/calls.vcf.gz && "
                  "tabix -p vcf small/calls.vcf.gz && "
                  "cp small/calls.vcf.gz in.vcf.gz")
                .status,
            0);
  ASSERT_EQ(run_seqvet({"fix", "in.vcf.gz", "-o", "fixed.vcf.gz"}, dir.path()).status, 0);
  // Room for the new data and nothing more.
  constexpr unsigned long long kPage = 4096;
  const unsigned long long data_pages =
      (fs::file_size(dir.path() / "fixed.vcf.gz") + kPage - 1) / kPage;
  const unsigned long long filler = small.available() - data_pages * kPage;
  ASSERT_EQ(
      shell(dir.path(), "head -c " + std::to_string(filler) + " /dev/zero > small/filler").status,
      0);
  const std::string data = dir.read("small/calls.vcf.gz");
  const std::string index = dir.read("small/calls.vcf.gz.tbi");

  const auto result = run_seqvet({"fix", "-i", "small/calls.vcf.gz"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Error: Failed to fix 'small/calls.vcf.gz': cannot write the new index "
            "'small/calls.vcf.gz.tbi': No space left on device (os error 28)\n");
  EXPECT_EQ(dir.read("small/calls.vcf.gz"), data);
  EXPECT_EQ(dir.read("small/calls.vcf.gz.tbi"), index);
  EXPECT_FALSE(has_temp_file(dir.path() / "small"));
}

// An old index that cannot be replaced fails the fix before the data change, and no other index
// is lost on the way.
TEST(FixBgzfTest, IndexThatCannotBeReplacedFailsAndKeepsEveryIndex) {
  if (!have_tools()) GTEST_SKIP() << "bgzip, tabix or bcftools missing";
  TempDir dir;
  dir.write("plain.vcf", kVcf);
  ASSERT_EQ(shell(dir.path(),
                  "bgzip -c plain.vcf > calls.vcf.gz && tabix -p vcf calls.vcf.gz && "
                  "tabix -C -p vcf calls.vcf.gz")
                .status,
            0);
  if (shell(dir.path(), "chattr +i calls.vcf.gz.csi 2>/dev/null").status != 0) {
    GTEST_SKIP() << "no immutable files here";
  }
  const std::string data = dir.read("calls.vcf.gz");
  const std::string tbi = dir.read("calls.vcf.gz.tbi");
  const std::string csi = dir.read("calls.vcf.gz.csi");
  const auto result = run_seqvet({"fix", "-i", "calls.vcf.gz"}, dir.path());
  shell(dir.path(), "chattr -i calls.vcf.gz.csi");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Error: Failed to fix 'calls.vcf.gz': cannot replace the old index "
            "'calls.vcf.gz.csi': Operation not permitted (os error 1)\n");
  EXPECT_EQ(dir.read("calls.vcf.gz"), data);
  EXPECT_EQ(dir.read("calls.vcf.gz.tbi"), tbi);
  EXPECT_EQ(dir.read("calls.vcf.gz.csi"), csi);
  EXPECT_FALSE(has_temp_file(dir.path()));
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
