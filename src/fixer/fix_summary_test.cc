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

TEST(FixSummaryTest, IndexesRebuiltInTheSummaryAndRemovedOnesWarned) {
  FixStats stats;
  stats.input_path = "a.vcf.gz";
  stats.output_path = "a.vcf.gz";
  stats.rebuilt_indexes = {"a.vcf.gz.tbi"};
  stats.removed_indexes = {{"a.vcf.gz.csi", "it is late", "try again"}, {"a.vcf.gz.tbi", "no", ""}};
  EXPECT_EQ(fix_summary_text(stats),
            first_lines("a.vcf.gz", "a.vcf.gz") + "  - Rebuilt index a.vcf.gz.tbi\n");
  EXPECT_EQ(fix_warnings_text(stats),
            paint("Warning:", kBoldYellow) +
                " removed the stale index 'a.vcf.gz.csi': it cannot be rebuilt because it is "
                "late; try again\n" +
                paint("Warning:", kBoldYellow) +
                " removed the stale index 'a.vcf.gz.tbi': it cannot be rebuilt because no\n");
  EXPECT_EQ(fix_warnings_text(FixStats{}), "");
}

}  // namespace
}  // namespace seqvet
