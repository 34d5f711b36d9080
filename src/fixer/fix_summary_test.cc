/*
 * Compares the complete summary and warning texts with expected strings, so wording, order of
 * lines and line feeds are all fixed by these tests. Each test fills a FixStats by hand instead of
 * running a fix, which allows combinations chosen only to exercise the text. Three stream settings
 * separate the concerns: styling, plain text, and escaping for a terminal.
 */
#include "fixer/fix_summary.h"

#include <gtest/gtest.h>

#include "output/style.h"

namespace seqvet {
namespace {

// The first value is `color`, the second `terminal`.
constexpr SummaryStream kColor{true, false};
constexpr SummaryStream kPlain{false, false};
constexpr SummaryStream kTerminal{false, true};

// Builds the opening two lines of a colored summary for a changed file, so that tests of the
// counters spell out only what follows.
std::string first_lines(const std::string& input, const std::string& output) {
  return paint("✔ Fixed:", kBoldGreen, true) + " Successfully fixed '" + input + "'\n" +
         "  Output written to: " + paint(output, kBold, true) + "\n";
}

TEST(FixSummaryTest, OnlyPathsWhenNothingChanged) {
  FixStats stats;
  stats.input_path = "calls.vcf";
  stats.output_path = "calls.fixed.vcf";
  // The number of lines read has no line of its own in the summary, so setting it must add
  // nothing.
  stats.lines_read = 12;
  EXPECT_EQ(fix_summary_text(stats, kColor), first_lines("calls.vcf", "calls.fixed.vcf"));
}

TEST(FixSummaryTest, NonZeroCountersInFixedOrderWithoutPluralRules) {
  FixStats stats;
  // The byte FF is not valid UTF-8, so the expected text shows U+FFFD in its place.
  stats.input_path = "r\xFF.fq";
  stats.output_path = "r\xFF.fq";
  // A count of 1 still reads "1 lines" here, because the repair counters use a fixed plural.
  stats.delimiter_lines = 1;
  stats.crlf_lines = 120;
  stats.converted_contigs = 3;
  stats.stripped_fastq_lines = 2;
  stats.removed_blank_lines = 1;
  EXPECT_EQ(fix_summary_text(stats, kColor), first_lines("r\uFFFD.fq", "r\uFFFD.fq") +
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
  // One entry has a remedy and one has none, which covers both line endings. The .tbi path is also
  // in the rebuilt list, showing that each function reads only its own list.
  stats.removed_indexes = {{"a.vcf.gz.csi", "it is late", "try again"}, {"a.vcf.gz.tbi", "no", ""}};
  EXPECT_EQ(fix_summary_text(stats, kColor),
            first_lines("a.vcf.gz", "a.vcf.gz") + "  - Rebuilt index a.vcf.gz.tbi\n");
  EXPECT_EQ(fix_warnings_text(stats, kColor),
            paint("Warning:", kBoldYellow, true) +
                " removed the stale index 'a.vcf.gz.csi': it cannot be rebuilt because it is "
                "late; try again\n" +
                paint("Warning:", kBoldYellow, true) +
                " removed the stale index 'a.vcf.gz.tbi': it cannot be rebuilt because no\n");
  // Default statistics give an empty string, not a blank line.
  EXPECT_EQ(fix_warnings_text(FixStats{}, kColor), "");
}

TEST(FixSummaryTest, NoChangesNeededNamesNoRepairs) {
  FixStats stats;
  stats.input_path = "a.bed";
  stats.output_path = "a.fixed.bed";
  stats.unchanged = true;
  stats.delimiter_lines = 1;  // a one-field record: counted, but the bytes stayed the same
  EXPECT_EQ(fix_summary_text(stats, kPlain),
            "✔ No changes needed for 'a.bed'\n  Output written to: a.fixed.bed\n");
  // With nothing replaced in place, the output line disappears as well.
  stats.in_place = true;
  stats.output_path = "a.bed";
  EXPECT_EQ(fix_summary_text(stats, kColor),
            paint("✔", kBoldGreen, true) + " No changes needed for 'a.bed'\n");
}

TEST(FixSummaryTest, SortCountedAndWhatAnOptionWouldRepairNoted) {
  FixStats stats;
  stats.input_path = "a.vcf";
  stats.output_path = "a.fixed.vcf";
  // Both sort counters are set to check the order of the lines; fix_tabular fills one or the
  // other, depending on whether it sorts.
  stats.sorted_records = 1;
  stats.unsorted_records = 428;
  stats.mixed_contig_styles = true;
  stats.spaced_sequence_lines = 1;
  EXPECT_EQ(fix_summary_text(stats, kPlain),
            "✔ Fixed: Successfully fixed 'a.vcf'\n"
            "  Output written to: a.fixed.vcf\n"
            "  - Sorted 1 record that was out of order\n"
            "  Note: 428 records are out of order: add --sort\n"
            "  Note: contig names mix the UCSC ('chr1') and Ensembl ('1') styles: add --chr-style "
            "ucsc or --chr-style ensembl\n"
            "  Note: 1 sequence line contains spaces or tabs: add --clean-fasta\n");
  // Swaps singular and plural for the two notes that carry a count. The 2 sorted records must not
  // show, because an unchanged result skips the repair lines and keeps the notes.
  stats.sorted_records = 2;
  stats.unsorted_records = 1;
  stats.mixed_contig_styles = false;
  stats.spaced_sequence_lines = 3;
  stats.unchanged = true;
  EXPECT_EQ(fix_summary_text(stats, kPlain),
            "✔ No changes needed for 'a.vcf'\n"
            "  Output written to: a.fixed.vcf\n"
            "  Note: 1 record is out of order: add --sort\n"
            "  Note: 3 sequence lines contain spaces or tabs: add --clean-fasta\n");
}

TEST(FixSummaryTest, ThroughASymbolicLinkTheTargetIsNamed) {
  FixStats stats;
  stats.input_path = "calls.vcf";
  stats.output_path = "store/calls.vcf";
  // A link path that is not empty is what brings in the remark in parentheses; the output path
  // names the target.
  stats.link_path = "calls.vcf";
  stats.in_place = true;
  EXPECT_EQ(fix_summary_text(stats, kPlain),
            "✔ Fixed: Successfully fixed 'calls.vcf'\n"
            "  Output written to: store/calls.vcf (the file the symbolic link 'calls.vcf' leads "
            "to; the link is kept)\n");
}

// Names reach a terminal with every control character escaped, anything else with the line
// breaks escaped, so that each summary line stays one line.
TEST(FixSummaryTest, NamesNeverReachTheStreamRaw) {
  FixStats stats;
  // Holds a terminal hyperlink sequence, a clear-screen sequence and a line feed, so raw output
  // could both act on a terminal and split the line.
  stats.input_path = "a\x1b]8;;x\x07\x1b[2J\n.bed";
  stats.output_path = "o\x1b[2J.bed";
  stats.removed_indexes = {{"i\n\x1b[2J.tbi", "line 2 (c\x1b[2J 1) comes first", ""}};
  EXPECT_EQ(fix_summary_text(stats, kTerminal),
            "✔ Fixed: Successfully fixed 'a\\x1b]8;;x\\x07\\x1b[2J\\x0a.bed'\n"
            "  Output written to: o\\x1b[2J.bed\n");
  // Off a terminal only the line feed turns into the text \x0a; the escape bytes stay as they are.
  EXPECT_EQ(fix_summary_text(stats, kPlain),
            "✔ Fixed: Successfully fixed 'a\x1b]8;;x\x07\x1b[2J\\x0a.bed'\n"
            "  Output written to: o\x1b[2J.bed\n");
  // The reason is escaped like the path, since it can quote text from the input.
  EXPECT_EQ(fix_warnings_text(stats, kTerminal),
            "Warning: removed the stale index 'i\\x0a\\x1b[2J.tbi': it cannot be rebuilt because "
            "line 2 (c\\x1b[2J 1) comes first\n");
}

}  // namespace
}  // namespace seqvet
