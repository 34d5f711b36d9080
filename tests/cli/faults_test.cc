// The binary under hostile conditions: full output devices, inputs that fail mid-read during an
// in-place fix, huge lines, NUL bytes and paths that are not UTF-8.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

namespace fs = std::filesystem;

const std::string kFull = "No space left on device (os error 28)";
const std::string kVcfHeader =
    "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";

std::vector<std::string> temp_files_in(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const auto name = entry.path().filename().string();
    if (name.starts_with(".seqvet_tmp_")) found.push_back(name);
  }
  return found;
}

std::string many_records(int count) {
  std::string text = kVcfHeader;
  for (int i = 1; i <= count; ++i) {
    // The fields are separated by spaces where VCF needs tabs, so fix has to rewrite each record.
    // The first one is "chr1 7 rs1 A G 50 PASS DP=1", and positions rise by 7, so the records are
    // in order.
    text += "chr1 " + std::to_string(i * 7) + " rs" + std::to_string(i) +
            " A G 50 PASS DP=" + std::to_string(i % 97) + "\n";
  }
  return text;
}

// gzip of `text` through the gzip program.
std::string gzip_of(const TempDir& dir, const std::string& text) {
  dir.write("plain.tmp", text);
  const auto plain = (dir.path() / "plain.tmp").string();
  // With -n the header holds no name or time and is exactly 10 bytes long, which the garbage case
  // below depends on. gzip replaces plain.tmp by plain.tmp.gz, so one file is left to remove.
  EXPECT_EQ(std::system(("gzip -n -f '" + plain + "'").c_str()), 0);
  std::string bytes = dir.read("plain.tmp.gz");
  fs::remove(dir.path() / "plain.tmp.gz");
  return bytes;
}

TEST(FaultsTest, FullStandardOutputFailsRules) {
  // Writes to /dev/full fail with "no space left". Buffered output may meet that error as late as
  // the final flush, and it must still turn into status 1.
  const auto result = run_seqvet({"rules"}, fs::current_path(), {}, "/dev/full");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Error printing rules: " + kFull + "\n");
}

TEST(FaultsTest, FullOutputFileFailsFix) {
  TempDir dir;
  dir.write("calls.vcf", many_records(2000));
  const auto result = run_seqvet({"fix", "calls.vcf", "-o", "/dev/full"}, dir.path());
  EXPECT_EQ(result.status, 1);
  // The message names the input, although it is the output that could not be written.
  EXPECT_EQ(result.err, "Error: Failed to fix 'calls.vcf': " + kFull + "\n");
}

// Compressed inputs whose reading fails after the temporary file was created: the in-place fix
// fails, the input keeps its bytes and no temporary file is left behind.
TEST(FaultsTest, InPlaceFixOfUnreadableInputLeavesItUntouched) {
  TempDir dir;
  const std::string good = gzip_of(dir, many_records(20000));
  // The cases below cut and index into these bytes, so a failed gzip has to stop the test here.
  ASSERT_GT(good.size(), 1000u);
  std::string bad_crc = good;
  // A gzip file ends with a 4-byte CRC and a 4-byte length, so the sixth byte from the end belongs
  // to the CRC. XOR with a nonzero value changes it for certain, and the error appears only after
  // all the data has been decompressed.
  bad_crc[bad_crc.size() - 6] ^= 0x5a;
  // The valid 10-byte header still marks the file as gzip. The low three bits of 0x7f are all set,
  // which announces a final block of the reserved type 3, so decompression fails at the first
  // block.
  std::string garbage = good.substr(0, 10) + std::string(4000, '\x7f');
  const std::pair<const char*, std::string> cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"bad checksum", bad_crc},
      {"garbage stream", garbage},
  };
  for (const auto& [label, bytes] : cases) {
    SCOPED_TRACE(label);
    // The file is written anew for each case, so the bytes compared after the run are those the
    // run was given.
    dir.write("calls.vcf.gz", bytes);
    const auto result = run_seqvet({"fix", "--in-place", "calls.vcf.gz"}, dir.path());
    EXPECT_EQ(result.status, 1);
    // The reason after the prefix differs between the cases and is left open.
    EXPECT_TRUE(result.err.starts_with("Error: Failed to fix 'calls.vcf.gz': ")) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(dir.read("calls.vcf.gz"), bytes);
    EXPECT_EQ(temp_files_in(dir.path()), std::vector<std::string>{});
  }
}

TEST(FaultsTest, TenMegabyteLines) {
  TempDir dir;
  const std::string huge(10 * 1024 * 1024, 'A');
  dir.write("long.fa", ">seq1\n" + huge + "\n");
  // Both files are valid apart from their size, so check must pass them and fix must copy them
  // byte for byte.
  dir.write("long.vcf", kVcfHeader + "chr1\t5\t.\tA\tG\t.\tPASS\tX=" + huge + "\n");
  for (const char* name : {"long.fa", "long.vcf"}) {
    SCOPED_TRACE(name);
    auto result = run_seqvet({"check", "--output-format", "compact", name}, dir.path());
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.err, "");
    result = run_seqvet({"fix", name, "-o", std::string("fixed_") + name}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(dir.read(std::string("fixed_") + name), dir.read(name));
  }
}

TEST(FaultsTest, FileOfNulBytes) {
  TempDir dir;
  // Twice the reader's 128 KiB buffer: the one line of NULs spans refills.
  const std::string zeros(256 * 1024, '\0');
  dir.write("zeros.vcf", zeros);
  dir.write("zeros.fq", zeros);
  // The same bytes go under three names: fix gets no format option and has the extension to go by,
  // while the name without one leaves the format unknown.
  dir.write("zeros", zeros);
  for (const char* format : {"vcf", "fastq", "fasta", "bed", "gff3", "gtf", "sam"}) {
    SCOPED_TRACE(format);
    const auto result =
        run_seqvet({"check", "-f", format, "--output-format", "json", "zeros"}, dir.path());
    // Whether NULs count as an error may differ by format; what matters is a normal end and one
    // file in the report.
    EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status;
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("\"files_checked\": 1,"), std::string::npos);
  }
  const auto unknown = run_seqvet({"check", "--output-format", "compact", "zeros"}, dir.path());
  // An unknown format is reported as GLB004 but does not fail the run.
  EXPECT_EQ(unknown.status, 0);
  EXPECT_NE(unknown.out.find("GLB004"), std::string::npos);
  const auto vcf = run_seqvet({"fix", "zeros.vcf", "-o", "out"}, dir.path());
  EXPECT_EQ(vcf.status, 0) << vcf.err;
  // Its first line does not begin a FASTQ record: fix refuses it rather than cut it into fours.
  const auto fastq = run_seqvet({"fix", "zeros.fq", "-o", "out"}, dir.path());
  EXPECT_EQ(fastq.status, 1);
  EXPECT_EQ(fastq.err,
            "Error: Failed to fix 'zeros.fq': FASTQ records are misaligned at line 1 (a line is "
            "missing or extra); fix only drops an incomplete final record\n");
}

TEST(FaultsTest, PathsThatAreNotUtf8) {
  TempDir dir;
  const std::string raw = "bad\xff\xfe.vcf";
  // The bytes ff and fe cannot occur in UTF-8. Each is shown as U+FFFD, which is ef bf bd in
  // UTF-8, so two raw bytes become six.
  const std::string shown = "bad\xef\xbf\xbd\xef\xbf\xbd.vcf";
  dir.write(raw, kVcfHeader + "chr1\t0\t.\tA\tG\t.\tPASS\t.\n");

  auto result = run_seqvet({"check", raw}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("  --> " + shown + ":3:"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find(raw), std::string::npos);

  result = run_seqvet({"check", "--output-format", "compact", raw}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out.starts_with(shown + ":3:")) << result.out;

  // The JSON document shows the path with replacements too (issue 18).
  result = run_seqvet({"check", "--output-format", "json", raw}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("\"path\": \"" + shown + "\""), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find(raw), std::string::npos);
  EXPECT_EQ(result.err, "");

  // The directory walk keeps the raw name too.
  result = run_seqvet({"check", "--output-format", "compact", "."}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out.starts_with("./" + shown + ":3:")) << result.out;

  result = run_seqvet({"fix", raw}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("✔ No changes needed for '" + shown + "'\n")) << result.out;
  // The default output name is built from the shown name, so the new file carries the replacement
  // characters and not the raw bytes.
  EXPECT_TRUE(fs::exists(dir.path() / "bad\xef\xbf\xbd\xef\xbf\xbd.fixed.vcf"));

  result = run_seqvet({"fix", "--in-place", raw}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(temp_files_in(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace seqvet::test
