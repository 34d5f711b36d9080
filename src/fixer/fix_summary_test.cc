#include "fixer/fix_summary.h"

#include <gtest/gtest.h>

#include "output/style.h"

namespace seqvet {
namespace {

std::string first_lines(const std::string& input, const std::string& output) {
  return paint("✔ Fixed:", kBoldGreen) + " Successfully fixed '" + input + "'\n" +
         "  Output written to: " + paint(output, kBold) + "\n";
}

TEST(FixSummaryTest, OnlyPathsWhenNothingChanged) {
  FixStats stats;
  stats.input_path = "calls.vcf";
  stats.output_path = "calls.fixed.vcf";
  stats.lines_read = 12;
  EXPECT_EQ(fix_summary_text(stats), first_lines("calls.vcf", "calls.fixed.vcf"));
}

TEST(FixSummaryTest, NonZeroCountersInFixedOrderWithoutPluralRules) {
  FixStats stats;
  stats.input_path = "r\xFF.fq";
  stats.output_path = "r\xFF.fq";
  stats.delimiter_lines = 1;
  stats.crlf_lines = 120;
  stats.converted_contigs = 3;
  stats.stripped_fastq_lines = 2;
  stats.removed_blank_lines = 1;
  EXPECT_EQ(fix_summary_text(stats), first_lines("r\uFFFD.fq", "r\uFFFD.fq") +
                                         "  - Fixed delimiters on 1 lines\n"
                                         "  - Converted CRLF line endings on 120 lines\n"
                                         "  - Standardized chromosome names on 3 lines\n"
                                         "  - Stripped 2 incomplete trailing FASTQ lines\n"
                                         "  - Removed 1 blank lines\n");
}

}  // namespace
}  // namespace seqvet
