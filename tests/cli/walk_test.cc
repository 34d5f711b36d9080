// End-to-end tests of what a directory walk takes: data files only, never their indexes, and
// nothing the user excludes; what it cannot read is reported, not skipped.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

namespace fs = std::filesystem;

bool have_field_tools(const TempDir& dir) {
  return shell(dir.path(),
               "command -v samtools && command -v bcftools && command -v tabix && "
               "command -v bgzip")
             .status == 0;
}

// A reference directory as the field's tools lay it out: a FASTA with its index and dictionary,
// a BGZF copy with its two indexes, a VCF with a tabix and a CSI index, a BAM and a CRAM with
// theirs, chromosome sizes and a table of counts.
TEST(WalkCliTest, ReferenceDirectoryAsTheFieldLaysItOutIsClean) {
  TempDir dir;
  if (!have_field_tools(dir)) GTEST_SKIP() << "samtools, bcftools, tabix or bgzip is missing";
  const auto made = run_script(dir, R"(set -e
mkdir ref && cd ref
printf '>chr1\nACGTACGTAC\nGGTTAACCGG\nTTT\n>chr2\nGATTACAGAT\nTACA\n' > genome.fa
samtools faidx genome.fa
samtools dict genome.fa -o genome.dict
printf '##fileformat=VCFv4.2\n##contig=<ID=chr1,length=23>\n##contig=<ID=chr2,length=14>\n' > calls.vcf
printf '#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\nchr1\t2\t.\tC\tG\t.\tPASS\t.\n' >> calls.vcf
bgzip calls.vcf && tabix -p vcf calls.vcf.gz && bcftools index calls.vcf.gz
printf '@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chr1\tLN:23\n@SQ\tSN:chr2\tLN:14\n' > reads.sam
printf 'r1\t0\tchr1\t1\t60\t4M\t*\t0\t0\tACGT\tIIII\n' >> reads.sam
samtools view -b -o reads.bam reads.sam && rm reads.sam && samtools index reads.bam
samtools view -C -T genome.fa -o reads.cram reads.bam && samtools index reads.cram
bgzip -c genome.fa > genome.fa.gz && samtools faidx genome.fa.gz
cut -f1,2 genome.fa.fai > chrom.sizes
printf 'gene\tsample1\tsample2\nBRCA1\t10\t5\n' > counts.tsv
)");
  ASSERT_EQ(made.status, 0) << made.err;
  const auto result = run_seqvet({"check", "--output-format", "compact", "ref"}, dir.path());
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 0);
  const auto json = run_seqvet({"check", "--output-format", "json", "ref"}, dir.path());
  // genome.fa, genome.fa.gz, calls.vcf.gz, reads.bam, reads.cram.
  EXPECT_NE(json.out.find("\"files_checked\": 5"), std::string::npos) << json.out;
}

TEST(WalkCliTest, ExcludedPathsAreLeftOutOfWalksOnly) {
  TempDir dir;
  const std::string bad_bed = "chr1\t5\t1\n";
  dir.write("data/good.bed", "chr1\t1\t5\n");
  dir.write("data/legacy/old.bed", bad_bed);
  dir.write("data/scratch.tmp.bed", bad_bed);
  const auto walked = run_seqvet(
      {"check", "--exclude", "legacy/**", "--exclude", "*.tmp.bed", "--quiet", "data"}, dir.path());
  EXPECT_EQ(walked.status, 0);
  // A file named on the command line is checked whatever the patterns say.
  const auto named = run_seqvet(
      {"check", "--exclude", "legacy/**", "--quiet", "data", "data/legacy/old.bed"}, dir.path());
  EXPECT_EQ(named.status, 1);
}

// Permissions do not hold for root: the run is then made as another user.
std::string as_unprivileged_user() {
  return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

TEST(WalkCliTest, DirectoryThatCannotBeReadIsAReadFailure) {
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
  dir.write("data/good.bed", "chr1\t1\t5\n");
  dir.write("data/locked/hidden.bed", "chr1\t5\t1\n");
  fs::permissions(dir.path() / "data", fs::perms::all, fs::perm_options::add);
  fs::permissions(dir.path() / "data/locked", fs::perms::none);
  const auto result = run_script(
      dir, as_unprivileged_user() + "\"$SEQVET\" check --output-format compact data; echo $?");
  fs::permissions(dir.path() / "data/locked", fs::perms::owner_all);
  EXPECT_EQ(result.out,
            "data/locked:0:1: [EGLB002] Failed to read file: Permission denied (os error 13)\n1\n")
      << result.err;
}

TEST(WalkCliTest, PathThatCannotBeReachedIsNotCalledMissing) {
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
  dir.write("closed/calls.vcf", "");
  fs::permissions(dir.path() / "closed", fs::perms::owner_all);
  const auto result =
      run_script(dir, as_unprivileged_user() +
                          "\"$SEQVET\" check --output-format compact closed/calls.vcf; echo $?");
  fs::permissions(dir.path() / "closed", fs::perms::owner_all);
  EXPECT_EQ(result.out,
            "closed/calls.vcf:0:1: [EGLB002] Failed to read file: Permission denied (os error "
            "13)\n1\n")
      << result.err;
}

}  // namespace
}  // namespace seqvet::test
