/*
 * Compares the rule table with values written out by hand, so that a change to a code, its place
 * or its fix flag has to be made here as well. The first test rebuilds the code sequence from
 * block sizes, the second compares the full wording of chosen rows, and the third compares the set
 * of fixable codes. The tests share no state beyond the constant table and can run in any order.
 */
#include "rules/rule_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace seqvet {
namespace {

// Walks the blocks in order while `row` runs on across them, so a missing, extra or swapped row
// shifts the comparisons that follow it. With 9 VCF rules, for example, FQ001 is expected at row
// 9.
TEST(RuleCatalogueTest, CodesRunInFormatOrderWithoutGaps) {
  struct Block {
    std::string_view prefix, label;
    int count;
  };
  // The counts add up to 9 + 6 + 6 + 8 + 8 + 10 + 4 = 51, the figure the uniqueness check below
  // uses. Adding a rule means raising its block's count and that figure together.
  constexpr Block kBlocks[] = {{"VCF", "VCF", 9}, {"FQ", "FASTQ", 6},    {"FA", "FASTA", 6},
                               {"BED", "BED", 8}, {"GFF", "GFF/GTF", 8}, {"SAM", "SAM", 10},
                               {"GLB", "ALL", 4}};
  std::size_t row = 0;
  for (const Block& block : kBlocks) {
    for (int number = 1; number <= block.count; ++number, ++row) {
      // ASSERT rather than EXPECT: a table shorter than the blocks must end the test here, before
      // the row is indexed past the end.
      ASSERT_LT(row, RULE_CATALOGUE.size());
      // Pads the number to three digits: 7 gives "007" and 10 gives "010". This holds for numbers
      // up to 99.
      const std::string expected =
          std::string(block.prefix) + (number < 10 ? "00" : "0") + std::to_string(number);
      EXPECT_EQ(RULE_CATALOGUE[row].code, expected);
      EXPECT_EQ(RULE_CATALOGUE[row].format_label, block.label) << expected;
    }
  }
  // Catches rows left over after the last block, which the loop never looks at.
  EXPECT_EQ(row, RULE_CATALOGUE.size());

  // A set drops repeated codes, so its size falls below 51 if two rows share one.
  std::set<std::string_view> codes;
  for (const RuleInfo& rule : RULE_CATALOGUE) codes.insert(rule.code);
  EXPECT_EQ(codes.size(), 51u);
}

// The rows are zero-based positions in the whole table: GFF007 is at 9 + 6 + 6 + 8 + 6 = 35.
// Inserting a rule earlier in the table moves the later positions. In the expected texts '\\t' and
// \\r\\n are a backslash followed by a letter, not control characters, so a table text holding a
// real tab would fail.
TEST(RuleCatalogueTest, ExactTextsKeepBackslashLetters) {
  struct TextCase {
    std::size_t row;
    std::string_view code, title, description;
    bool auto_fixable;
  };
  constexpr TextCase kCases[] = {
      {0, "VCF001", "Inconsistent delimiter (spaces detected instead of tabs)",
       "VCF specification mandates single tab ('\\t') delimiters between columns. Spaces were "
       "detected.",
       true},
      {9, "FQ001", "Line 1 does not start with '@'",
       "The first line of a 4-line FASTQ block must begin with '@'.", false},
      {35, "GFF007", "Invalid phase",
       "Phase must be 0, 1, or 2 for CDS features (required by the GFF3 spec); non-CDS features "
       "must use '.'.",
       false},
      {44, "SAM008", "Invalid QUAL field",
       "QUAL must be '*' when SEQ is '*', and otherwise contain only ASCII 33..=126 (Phred+33).",
       false},
      {47, "GLB001", "Windows CRLF (\\r\\n) line endings detected",
       "CRLF line endings can silently break Unix bioinformatics tools.", true},
      {50, "GLB004", "Unknown or unsupported file format",
       "Could not infer format from extension or file header.", false},
  };
  for (const auto& c : kCases) {
    // The EXPECT checks carry on after a failure, so the trace names the code that each failure
    // belongs to.
    SCOPED_TRACE(c.code);
    const RuleInfo& rule = RULE_CATALOGUE[c.row];
    EXPECT_EQ(rule.code, c.code);
    EXPECT_EQ(rule.title, c.title);
    EXPECT_EQ(rule.description, c.description);
    EXPECT_EQ(rule.auto_fixable, c.auto_fixable);
  }
}

TEST(RuleCatalogueTest, FixableRulesAreExactlyTheRepairedOnes) {
  std::set<std::string_view> fixable;
  for (const RuleInfo& rule : RULE_CATALOGUE) {
    if (rule.auto_fixable) fixable.insert(rule.code);
  }
  // Compared as whole sets, so both a rule wrongly marked fixable and one that lost its mark fail
  // the test. The order in which the codes are written here does not matter.
  const std::set<std::string_view> expected = {"VCF001", "VCF004", "VCF005", "VCF009",
                                               "FQ006",  "FA005",  "BED001", "BED006",
                                               "BED008", "GFF002", "GFF008", "GLB001"};
  EXPECT_EQ(fixable, expected);
}

}  // namespace
}  // namespace seqvet
