// End-to-end tests of `seqvet fix`: the summary, the failure line and what is left on disk.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

namespace fs = std::filesystem;

// Drives seqvet fix from the command line and compares its exit status, its summary on standard
// output, its failure line on standard error and the bytes left on disk. Successful runs are
// checked for exact counters, refused ones for an unchanged input and no extra files. Some inputs
// also go through check, which shows where the two commands agree on what is clean and where they
// differ.
const std::string kCrlfVcf =
    "##fileformat=VCFv4.2\r\n#CHROM POS ID REF ALT QUAL FILTER INFO\r\n"
    "1 100 . A G . PASS .\r\n"
    "\r\n"
    "chr2\t50\t.\tC\tT\t.\tPASS\t.\r\n";

TEST(FixCliTest, InPlaceFixPrintsOnlyNonZeroCounters) {
  TempDir dir;
  dir.write("calls.vcf", kCrlfVcf);
  ::chmod((dir.path() / "calls.vcf").c_str(), 0640);
  const auto result = run_seqvet({"fix", "-i", "--chr-style", "ucsc", "calls.vcf"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // All five input lines end in CRLF, the blank one included. The column line and the first record
  // use spaces, which gives 2 for delimiters, and just the contig "1" lacks its prefix. Counters
  // such as sorting stay at zero and are not printed.
  EXPECT_EQ(result.out,
            "✔ Fixed: Successfully fixed 'calls.vcf'\n"
            "  Output written to: calls.vcf\n"
            "  - Fixed delimiters on 2 lines\n"
            "  - Converted CRLF line endings on 5 lines\n"
            "  - Standardized chromosome names on 1 lines\n");
  EXPECT_EQ(dir.read("calls.vcf"),
            "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
            "chr1\t100\t.\tA\tG\t.\tPASS\t.\n"
            "chr2\t50\t.\tC\tT\t.\tPASS\t.\n");
  struct stat st;
  ASSERT_EQ(::stat((dir.path() / "calls.vcf").c_str(), &st), 0);
  // The mask drops the file type and keeps the permission bits. The replacement must carry over
  // 0640 rather than the mode a new file would get.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    // Searching backwards from position 0 can match at the very start only, so this tests for the
    // prefix.
    EXPECT_EQ(entry.path().filename().string().rfind(".seqvet_tmp_", 0), std::string::npos);
  }
  // The fixed file checks clean.
  EXPECT_EQ(run_seqvet({"check", "-q", "calls.vcf"}, dir.path()).status, 0);
}

TEST(FixCliTest, DefaultOutputNameAndNothingToRepair) {
  TempDir dir;
  dir.write("data/reads.fq", "@r\nACGT\n+\nIIII\n");
  // CLICOLOR_FORCE=1 asks for colour although the output is captured and not shown on a terminal.
  // The default name puts .fixed before the extension, in the input's own directory, and the file
  // is written even with nothing to repair.
  const auto result =
      run_seqvet({"fix", "data/reads.fq"}, dir.path(), {"NO_COLOR", "CLICOLOR_FORCE=1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "\x1b[1;32m✔\x1b[0m No changes needed for 'data/reads.fq'\n"
            "  Output written to: \x1b[1mdata/reads.fixed.fq\x1b[0m\n");
  EXPECT_EQ(dir.read("data/reads.fixed.fq"), "@r\nACGT\n+\nIIII\n");
}

// The lines fix drops from a FASTQ file, each kind counted in the summary.
TEST(FixCliTest, FastqTailAndBlankLinesAreDroppedAndCounted) {
  const struct {
    std::string input;
    // What check says about the input before the fix. It is listed for each case because check can
    // pass a file that fix still changes.
    int check_status;
    std::string summary_line;
    std::string output;
  } cases[] = {
      {"@a\nAC\n+\nII\n@b\nAC\n", 1, "  - Stripped 2 incomplete trailing FASTQ lines\n",
       "@a\nAC\n+\nII\n"},
      // check skips the blank line and calls the file clean; fix keeps both records.
      {"@r1\nACGT\n+\nIIII\n\n@r2\nGGCC\n+\nJJJJ\n", 0, "  - Removed 1 blank lines\n",
       "@r1\nACGT\n+\nIIII\n@r2\nGGCC\n+\nJJJJ\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    TempDir dir;
    dir.write("r.fastq", c.input);
    // Runs on the raw input; the fix below writes to out.fastq, so the order of the two does not
    // affect the result.
    EXPECT_EQ(run_seqvet({"check", "-q", "r.fastq"}, dir.path()).status, c.check_status);
    const auto result = run_seqvet({"fix", "r.fastq", "-o", "out.fastq"}, dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              "✔ Fixed: Successfully fixed 'r.fastq'\n"
              "  Output written to: out.fastq\n" +
                  c.summary_line);
    EXPECT_EQ(dir.read("out.fastq"), c.output);
  }
}

// Looks at the top level of the directory, where the inputs of its caller lie. It is meaningful
// once seqvet has ended, since a running fix may still have its temporary file.
bool has_temp_file(const TempDir& dir) {
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (entry.path().filename().string().starts_with(".seqvet_tmp_")) return true;
  }
  return false;
}

TEST(FixCliTest, MisalignedFastqIsRefusedAndLeftAsItWas) {
  const std::string misaligned = "@r1\nACGT\nIIII\n@r2\nCCCC\n+\nIIII\n@r3\nGGGG\n+\nIIII\n";
  for (const bool in_place : {true, false}) {
    SCOPED_TRACE(in_place);
    TempDir dir;
    dir.write("r.fq", misaligned);
    const auto result = run_seqvet(in_place ? std::vector<std::string>{"fix", "-i", "r.fq"}
                                            : std::vector<std::string>{"fix", "r.fq"},
                                   dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "Error: Failed to fix 'r.fq': FASTQ records are misaligned at line 3 (a line is "
              "missing or extra); fix only drops an incomplete final record\n");
    EXPECT_EQ(dir.read("r.fq"), misaligned);
    EXPECT_FALSE(has_temp_file(dir));
  }
}

TEST(FixCliTest, RefusalsTouchNoFile) {
  TempDir dir;
  dir.write("notes.txt", "just prose\n");
  dir.write("x.sam", "@HD\tVN:1.6\n");
  // Exists beforehand to show that a refusal comes before the target is opened for writing, which
  // would have emptied it.
  dir.write("out.sam", "keep me\n");
  dir.write("a.vcf", "##fileformat=VCFv4.2\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The refusals arise at different points: the format, the options, the paths, and, with
  // /dev/full, the writing itself. The output "./a.vcf" is spelled unlike the input yet names the
  // same file, so comparing the two strings would not catch it.
  const Case cases[] = {
      {{"fix", "notes.txt"},
       "Error: Failed to fix 'notes.txt': refusing to fix 'notes.txt': unknown or unsupported "
       "file format; name the format with --format (-f): vcf, fastq, fasta, bed, gff3 or gtf\n"},
      {{"fix", "x.sam", "-o", "out.sam"},
       "Error: Failed to fix 'x.sam': fixing SAM files is not supported (re-alignment metadata "
       "would be lost)\n"},
      {{"fix", "a.vcf", "-i", "-o", "b.vcf"},
       "Error: Failed to fix 'a.vcf': --in-place cannot be combined with an explicit output "
       "path\n"},
      {{"fix", "a.vcf", "-o", "./a.vcf"},
       "Error: Failed to fix 'a.vcf': output path refers to the input file; use --in-place to "
       "modify it atomically\n"},
      {{"fix", "missing.vcf"},
       "Error: Failed to fix 'missing.vcf': No such file or directory (os error 2)\n"},
      {{"fix", "a.vcf", "-o", "/dev/full"},
       "Error: Failed to fix 'a.vcf': No space left on device (os error 28)\n"},
      {{"fix", "a.vcf", "-o", "nodir/out.vcf"},
       "Error: Failed to fix 'a.vcf': cannot create 'nodir/out.vcf': No such file or directory "
       "(os error 2)\n"},
  };
  for (const auto& c : cases) {
    // The second argument is the input's name in every case; several cases share a.vcf.
    SCOPED_TRACE(c.args[1]);
    const auto result = run_seqvet(c.args, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // One list after all cases is enough because they share the directory: a.fixed.vcf, b.vcf or a
  // temporary file from any of them would still be there.
  EXPECT_EQ(names, (std::vector<std::string>{"a.vcf", "notes.txt", "out.sam", "x.sam"}));
  EXPECT_EQ(dir.read("out.sam"), "keep me\n");
}

TEST(FixCliTest, GzipInputGivesGzipOutput) {
  TempDir dir;
  dir.write("r.bed", "chr2 5 6\nchr1\t1\t2\n");
  // gzip replaces r.bed with r.bed.gz, so the plain file is gone before the fix starts.
  ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && gzip -n r.bed").c_str()), 0);
  const auto result = run_seqvet({"fix", "--sort", "r.bed.gz"}, dir.path());
  EXPECT_EQ(result.status, 0);
  // Just the last extension is split off, so .fixed lands between .bed and .gz.
  const std::string out = dir.read("r.bed.fixed.gz");
  ASSERT_GE(out.size(), 10u);
  // The length is passed explicitly because the literal holds zero bytes, at the first of which a
  // plain conversion to a string would stop.
  EXPECT_EQ(out.substr(0, 10), std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10));
  // Unpacking with the gzip tool checks the output independently of seqvet's own reader.
  ASSERT_EQ(
      std::system(("cd '" + dir.path().string() + "' && gzip -dc r.bed.fixed.gz > plain").c_str()),
      0);
  EXPECT_EQ(dir.read("plain"), "chr1\t1\t2\nchr2\t5\t6\n");
}

}  // namespace
}  // namespace seqvet::test
