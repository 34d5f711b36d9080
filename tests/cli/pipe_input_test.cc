// End-to-end tests of inputs that can be read only once: a pipe given as /dev/stdin and named
// FIFOs. Every byte must come out, and nothing may wait for a second writer.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

// Runs `script` with sh in `dir`, with $SEQVET the built binary; every command that could wait
// forever runs under `timeout`, so a hang fails the test with status 124.
RunResult run_script(const TempDir& dir, const std::string& script) {
  dir.write("run.sh", script);
  const std::string command = "cd '" + dir.path().string() +
                              "' && env -u CLICOLOR -u CLICOLOR_FORCE NO_COLOR=1 SEQVET='" +
                              SEQVET_BINARY + "' sh run.sh >run.out 2>run.err";
  const int status = std::system(command.c_str());
  RunResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = dir.read("run.out");
  result.err = dir.read("run.err");
  return result;
}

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

TEST(PipeInputTest, FixReadsStandardInputOnceWhole) {
  TempDir dir;
  const BedInput input = bed_input();
  dir.write("s.bed", input.stored);
  const std::string summary =
      "✔ Fixed: Successfully fixed '/dev/stdin'\n"
      "  Output written to: out.bed\n"
      "  - Fixed delimiters on 1 lines\n"
      "  - Converted CRLF line endings on 50 lines\n";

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
            "✔ Fixed: Successfully fixed 'p.vcf'\n"
            "  Output written to: p.fixed.vcf\n"
            "✔ Fixed: Successfully fixed 'data'\n"
            "  Output written to: data.vcf\n");
  EXPECT_EQ(dir.read("p.fixed.vcf"), vcf);
  EXPECT_EQ(dir.read("data.vcf"), vcf);
}

}  // namespace
}  // namespace seqvet::test
