// End-to-end tests of inputs that can be read only once (standard input as "-" or /dev/stdin,
// named FIFOs, process substitution) and of fix output to standard output. Every byte must come
// out, nothing may wait for a second writer, and the repaired data must stay clean of the summary.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

// 50,000 BED lines; every 1000th ends in CR LF and line 2 is separated by spaces.
struct BedInput {
  std::string stored;
  std::string fixed;
};
BedInput bed_input() {
  BedInput input;
  for (int i = 0; i < 50000; ++i) {
    const std::string start = std::to_string(i * 10);
    const std::string end = std::to_string(i * 10 + 5);
    const std::string sep = i == 1 ? " " : "\t";
    input.stored += "chr1" + sep + start + sep + end + sep + "f" + std::to_string(i) +
                    (i % 1000 == 0 ? "\r\n" : "\n");
    input.fixed += "chr1\t" + start + "\t" + end + "\tf" + std::to_string(i) + "\n";
  }
  return input;
}

// The counters fix reports for bed_input().
const std::string kBedFixCounts =
    "  - Fixed delimiters on 1 lines\n"
    "  - Converted CRLF line endings on 50 lines\n";

TEST(PipeInputTest, FixReadsStandardInputOnceWhole) {
  TempDir dir;
  const BedInput input = bed_input();
  dir.write("s.bed", input.stored);
  const std::string summary =
      "✔ Fixed: Successfully fixed '/dev/stdin'\n"
      "  Output written to: out.bed\n" +
      kBedFixCounts;

  auto plain = run_script(dir, "cat s.bed | timeout 60 \"$SEQVET\" fix /dev/stdin -o out.bed\n");
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, summary);
  EXPECT_EQ(dir.read("out.bed").size(), input.fixed.size());
  EXPECT_TRUE(dir.read("out.bed") == input.fixed);

  // Compressed on the way in: the output is compressed too, whatever its name.
  auto gzip = run_script(dir,
                         "gzip -c s.bed | timeout 60 \"$SEQVET\" fix /dev/stdin -o out.bed\n"
                         "gzip -dc out.bed > out.plain\n");
  EXPECT_EQ(gzip.status, 0) << gzip.err;
  EXPECT_EQ(gzip.out, summary);
  EXPECT_TRUE(dir.read("out.plain") == input.fixed);
}

TEST(PipeInputTest, FixReadsNamedFifosWithoutWaiting) {
  TempDir dir;
  const std::string vcf =
      "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
      "1\t100\t.\tA\tG\t.\tPASS\t.\n";
  dir.write("src.vcf", vcf);
  // Named VCF with the default output name beside it; then a FIFO whose name tells nothing, so
  // that the format comes from its first lines.
  auto result = run_script(dir,
                           "mkfifo p.vcf data\n"
                           "cat src.vcf > p.vcf & writer=$!\n"
                           "timeout 30 \"$SEQVET\" fix p.vcf; status=$?\n"
                           "kill $writer 2>/dev/null\n"
                           "[ $status = 0 ] || exit $status\n"
                           "cat src.vcf > data & writer=$!\n"
                           "timeout 30 \"$SEQVET\" fix data -o data.vcf; status=$?\n"
                           "kill $writer 2>/dev/null\n"
                           "exit $status\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "✔ No changes needed for 'p.vcf'\n"
            "  Output written to: p.fixed.vcf\n"
            "✔ No changes needed for 'data'\n"
            "  Output written to: data.vcf\n");
  EXPECT_EQ(dir.read("p.fixed.vcf"), vcf);
  EXPECT_EQ(dir.read("data.vcf"), vcf);
}

// One warning (unsorted), one naming-style warning and one error (POS 0).
const std::string kVcf =
    "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
    "chr1\t200\t.\tA\tG\t.\tPASS\t.\n"
    "chr1\t100\t.\tA\tG\t.\tPASS\t.\n"
    "1\t0\t.\tA\tG\t.\tPASS\t.\n";

// The compact findings of kVcf, shown under `path`.
std::string vcf_findings(const std::string& path) {
  return path + ":4:6: [WVCF004] Unsorted coordinates: POS 100 is smaller than previous POS 200 " +
         "on contig 'chr1'\n" + path +
         ":5:1: [WVCF005] Inconsistent chromosome naming: contig '1' mixes with previously seen "
         "contig styles\n" +
         path + ":5:3: [EVCF003] Invalid coordinate: POS is 0 (VCF is 1-based, coordinates must " +
         "be >= 1)\n";
}

TEST(PipeInputTest, CheckReadsStandardInputAsDash) {
  TempDir dir;
  dir.write("a.vcf", kVcf);
  dir.write("spaced.bed", "chr1 1 2\n");
  struct Case {
    std::string script;
    std::string out;
  };
  const Case cases[] = {
      // Plain and gzip, the format from the first lines; "-" among other paths, in path order.
      {"cat a.vcf | \"$SEQVET\" check --output-format compact -", vcf_findings("-")},
      {"gzip -c a.vcf | \"$SEQVET\" check --output-format compact -", vcf_findings("-")},
      {"gzip -c a.vcf | \"$SEQVET\" check --output-format compact a.vcf - a.vcf",
       vcf_findings("-") + vcf_findings("a.vcf")},
      // Named twice, standard input is still read once.
      {"cat a.vcf | \"$SEQVET\" check --output-format compact - -", vcf_findings("-")},
      // Nothing in the first line tells the format: --format does.
      {"cat spaced.bed | \"$SEQVET\" check --output-format compact -",
       "-:1:1: [WGLB004] Unknown or unsupported file format for '-'\n"},
      {"cat spaced.bed | \"$SEQVET\" check --output-format compact -f bed -",
       "-:1:5: [EBED001] Inconsistent delimiter: spaces detected instead of tab ('\\t')\n"},
      // /dev/stdin names the same pipe.
      {"cat a.vcf | \"$SEQVET\" check --output-format compact /dev/stdin",
       vcf_findings("/dev/stdin")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const auto result = run_script(dir, "exec timeout 60 sh -c '" + c.script + "'\n");
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, c.out.find("[E") != std::string::npos ? 1 : 0);
  }
  const auto json =
      run_script(dir, "gzip -c a.vcf | timeout 60 \"$SEQVET\" check --output-format json -\n");
  EXPECT_NE(json.out.find("\"path\": \"-\",\n      \"format\": \"Vcf\","), std::string::npos)
      << json.out;
}

TEST(PipeInputTest, CheckReadsFifosNamedOnTheCommandLineOnly) {
  TempDir dir;
  dir.write("a.vcf", kVcf);
  // A FIFO named on the command line is read once; process substitution (bash) is a pipe too.
  auto named = run_script(dir,
                          "mkfifo p\n"
                          "cat a.vcf > p & writer=$!\n"
                          "timeout 30 \"$SEQVET\" check --output-format compact p; status=$?\n"
                          "kill $writer 2>/dev/null\n"
                          "exit $status\n");
  EXPECT_EQ(named.status, 1) << named.err;
  EXPECT_EQ(named.out, vcf_findings("p"));
  auto substituted = run_script(dir,
                                "timeout 30 \"$SEQVET\" check --output-format compact <(gzip -c "
                                "a.vcf) | sed 's|^/dev/fd/[0-9]*|FD|'\n",
                                "bash");
  EXPECT_EQ(substituted.out, vcf_findings("FD"));
  EXPECT_EQ(substituted.err, "");

  // In a directory a FIFO is skipped, not opened (nobody writes to it: opening would block).
  auto walked = run_script(dir,
                           "mkdir d && mkfifo d/x.vcf && cp a.vcf d/\n"
                           "timeout 30 \"$SEQVET\" check --output-format compact d\n");
  EXPECT_EQ(walked.status, 1);
  EXPECT_EQ(walked.out, vcf_findings("d/a.vcf"));

  // A socket and a broken link are still no input.
  auto socket = run_script(dir,
                           "python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind(\"s\")'\n"
                           "ln -s nowhere broken\n"
                           "\"$SEQVET\" check s; echo \"status $?\"\n"
                           "\"$SEQVET\" check broken; echo \"status $?\"\n");
  EXPECT_EQ(socket.out, "status 1\nstatus 1\n");
  EXPECT_EQ(socket.err,
            "Error: Failed to check files: path 's' does not exist\n"
            "Error: Failed to check files: path 'broken' does not exist\n");
}

TEST(PipeInputTest, FixWritesToStandardOutputAsItIsOpen) {
  TempDir dir;
  const BedInput input = bed_input();
  dir.write("s.bed", input.stored);
  const std::string& summary = kBedFixCounts;

  // The data alone on standard output, the summary on standard error.
  auto dash = run_script(dir, "cat s.bed | timeout 60 \"$SEQVET\" fix - -o -\n");
  EXPECT_EQ(dash.status, 0) << dash.err;
  EXPECT_TRUE(dash.out == input.fixed);
  EXPECT_EQ(dash.err, "✔ Fixed: Successfully fixed '-'\n  Output written to: -\n" + summary);

  // /dev/stdout appended to a log: written after what the log holds, never truncated.
  auto appended = run_script(dir,
                             "echo 'log line' > log\n"
                             "timeout 60 \"$SEQVET\" fix s.bed -o /dev/stdout >> log\n");
  EXPECT_EQ(appended.status, 0) << appended.err;
  EXPECT_TRUE(dir.read("log") == "log line\n" + input.fixed);
  EXPECT_EQ(appended.err,
            "✔ Fixed: Successfully fixed 's.bed'\n  Output written to: /dev/stdout\n" + summary);

  // Compressed in, compressed out, through a pipe.
  auto gzip =
      run_script(dir, "gzip -c s.bed | timeout 60 \"$SEQVET\" fix - -o /dev/fd/1 | gzip -dc\n");
  EXPECT_EQ(gzip.status, 0) << gzip.err;
  EXPECT_TRUE(gzip.out == input.fixed);

  // Standard output or input on the input file itself is refused before anything is written.
  auto same = run_script(dir,
                         "cp s.bed t.bed\n"
                         "\"$SEQVET\" fix t.bed -o - >> t.bed; echo \"status $?\"\n"
                         "\"$SEQVET\" fix - -o t.bed < t.bed; echo \"status $?\"\n"
                         "\"$SEQVET\" fix - -o - < t.bed >> t.bed; echo \"status $?\"\n");
  EXPECT_EQ(same.out, "status 1\nstatus 1\nstatus 1\n");
  EXPECT_TRUE(dir.read("t.bed") == input.stored);
  const std::string refusal =
      "': output path refers to the input file; use --in-place to modify it atomically\n";
  const std::string stdin_refusal = "': output path refers to the file standard input reads\n";
  EXPECT_EQ(same.err, "Error: Failed to fix 't.bed" + refusal + "Error: Failed to fix '-" +
                          stdin_refusal + "Error: Failed to fix '-" + stdin_refusal);

  // Standard input needs an output and cannot be replaced in place: usage errors.
  auto usage = run_script(dir,
                          "\"$SEQVET\" fix - < s.bed; echo \"status $?\"\n"
                          "\"$SEQVET\" fix -i - -o x < s.bed; echo \"status $?\"\n");
  EXPECT_EQ(usage.out, "status 2\nstatus 2\n");
  EXPECT_EQ(usage.err,
            "reading standard input ('-') needs --output (-o); -o - writes to standard output\n"
            "Run with --help for more information.\n"
            "--in-place cannot be used when reading standard input ('-')\n"
            "Run with --help for more information.\n");
}

}  // namespace
}  // namespace seqvet::test

namespace seqvet::test {
namespace {

TEST(PipeInputTest, FixTakesTheFormatOfStandardInputFromFormat) {
  TempDir dir;
  dir.write("spaced.bed", "chr1 10 20\n");
  // Nothing in the first line says BED: detection refuses, --format decides.
  auto guessed = run_script(dir, "timeout 60 \"$SEQVET\" fix - -o - < spaced.bed\n");
  EXPECT_EQ(guessed.status, 1);
  EXPECT_EQ(guessed.err,
            "Error: Failed to fix '-': refusing to fix '-': unknown or unsupported file format; "
            "name the format with --format (-f): vcf, fastq, fasta, bed, gff3 or gtf\n");
  auto told = run_script(dir, "cat spaced.bed | timeout 60 \"$SEQVET\" fix -f bed - -o -\n");
  EXPECT_EQ(told.status, 0) << told.err;
  EXPECT_EQ(told.out, "chr1\t10\t20\n");
  // The refusals of the format given still hold, and a standard input open on the output too.
  auto sam = run_script(dir, "timeout 60 \"$SEQVET\" fix -f sam - -o out.sam < spaced.bed\n");
  EXPECT_EQ(sam.status, 1);
  EXPECT_EQ(sam.err,
            "Error: Failed to fix '-': fixing SAM files is not supported (re-alignment metadata "
            "would be lost)\n");
  auto same = run_script(dir, "timeout 60 \"$SEQVET\" fix -f bed - -o spaced.bed < spaced.bed\n");
  EXPECT_EQ(same.status, 1);
  EXPECT_EQ(dir.read("spaced.bed"), "chr1 10 20\n");
}

}  // namespace
}  // namespace seqvet::test

namespace seqvet::test {
namespace {

// FASTQ text of about `bytes` bytes, every record clean.
std::string clean_fastq(std::size_t bytes) {
  std::string text;
  std::uint32_t x = 11;
  for (int i = 0; text.size() < bytes; ++i) {
    std::string bases;
    std::string quality;
    for (int j = 0; j < 100; ++j) {
      bases += "ACGT"[((x = x * 1103515245 + 12345) >> 16) % 4];
      quality += static_cast<char>('!' + ((x = x * 1103515245 + 12345) >> 16) % 40);
    }
    text += "@r" + std::to_string(i) + "\n" + bases + "\n+\n" + quality + "\n";
  }
  return text;
}

// Standard input handed over part read (a regular file whose offset is past its start, as a
// shell group or a program passing its descriptor leaves it): only what follows the offset is
// the input, whatever the thread count and whatever reads it (plain, gzip decoded ahead, BGZF,
// BAM through htslib). The bytes before hold a finding that must not be reported.
TEST(PipeInputTest, StandardInputStartsWhereItsDescriptorStands) {
  TempDir dir;
  dir.write("bad.fastq", "@x\nACGT\n+\nII\n");  // quality shorter than the sequence
  dir.write("good.fastq", clean_fastq(9'000'000));
  dir.write("bad.sam", "@SQ\tSN:chr1\tLN:100\nr\t4097\tchr1\t5\t60\t4M\t*\t0\t0\tACGT\tIIII\n");
  dir.write("good.sam", "@SQ\tSN:chr1\tLN:100\nr\t0\tchr1\t5\t60\t4M\t*\t0\t0\tACGT\tIIII\n");
  const auto made = run_script(dir,
                               "gzip -1 -n -c bad.fastq > bad.gz && gzip -1 -n -c good.fastq > "
                               "good.gz && bgzip -c good.fastq > good.bgz && bgzip -c bad.fastq > "
                               "bad.bgz && samtools view -b --no-PG -o bad.bam bad.sam && samtools "
                               "view -b --no-PG -o good.bam good.sam\n");
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_GT(dir.read("good.gz").size(), 3u << 20);  // large enough to be decoded ahead
  for (const std::string kind : {"fastq", "gz", "bgz", "bam"}) {
    const std::string before = "bad." + kind;
    const std::string after = "good." + kind;
    const std::string skip = std::to_string(dir.read(before).size());
    for (const char* threads : {"1", "3"}) {
      SCOPED_TRACE(kind + " -j " + threads);
      const auto result =
          run_script(dir, "cat " + before + " " + after + " > both\n{ head -c " + skip +
                              " > /dev/null; timeout 60 \"$SEQVET\" check -j " + threads +
                              " --output-format compact -; } < both\n");
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.status, 0);
    }
  }
}

}  // namespace
}  // namespace seqvet::test
