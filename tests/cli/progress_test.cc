// The progress line: drawn on standard error only when it is a terminal, only for a run that lasts
// over a second, and erased before the report.
#include <gtest/gtest.h>

#include <string>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

const std::string kVcf =
    "##fileformat=VCFv4.2\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
    "chr1\t0\t.\tA\tG\t.\tPASS\t.\n";

const std::string kReport =
    "-:3:6: [EVCF003] Invalid coordinate: POS is 0 (VCF is 1-based, coordinates must be >= 1)\n";

// Runs `command` with a pseudo-terminal as standard error (util-linux `script`); what the
// terminal showed comes back as the output, the report in report.txt.
RunResult on_terminal(const TempDir& dir, const std::string& command) {
  return run_script(dir, "exec timeout 60 script -qefc '" + command + "' /dev/null\n");
}

TEST(ProgressTest, ShownOnATerminalDuringALongRunAndErasedBeforeTheReport) {
  TempDir dir;
  dir.write("a.vcf", kVcf);
  // Standard input that stays open for 2 s makes the run long.
  const auto result = on_terminal(
      dir, "(cat a.vcf; sleep 2) | \"$SEQVET\" check --output-format compact - >report.txt");
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.out.find("\r\x1b[KChecking 0/1 files, 82 B read, "), std::string::npos)
      << result.out;
  EXPECT_TRUE(result.out.ends_with("\r\x1b[K")) << result.out;
  EXPECT_EQ(dir.read("report.txt"), kReport);
}

TEST(ProgressTest, NeverShownOffATerminalQuietOrForAShortRun) {
  TempDir dir;
  dir.write("a.vcf", kVcf);
  struct Case {
    std::string command;
    bool terminal;
  };
  const Case cases[] = {
      // Standard error into a pipe or a log.
      {"(cat a.vcf; sleep 1.3) | \"$SEQVET\" check --output-format compact - >report.txt", false},
      // --quiet on a terminal.
      {"(cat a.vcf; sleep 1.3) | \"$SEQVET\" check --quiet - >report.txt", true},
      // A run shorter than a second on a terminal.
      {"\"$SEQVET\" check --output-format compact a.vcf >report.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const auto result = c.terminal ? on_terminal(dir, c.command)
                                   : run_script(dir, "exec timeout 60 sh -c '" + c.command + "'\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
}  // namespace seqvet::test
