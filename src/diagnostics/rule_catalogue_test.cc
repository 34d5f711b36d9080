#include "diagnostics/rule_catalogue.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace seqvet {
namespace {

TEST(RuleCatalogueTest, CodesRunInFormatOrderWithoutGaps) {
  // Each label's rules form one block, in this order, numbered from 001 without gaps.
  struct Block {
    std::string_view prefix, label;
  };
  constexpr Block kBlocks[] = {{"VCF", "VCF"},     {"FQ", "FASTQ"}, {"FA", "FASTA"}, {"BED", "BED"},
                               {"GFF", "GFF/GTF"}, {"SAM", "SAM"},  {"GLB", "ALL"}};
  std::size_t row = 0;
  for (const Block& block : kBlocks) {
    SCOPED_TRACE(block.label);
    int number = 0;
    while (row < RULE_CATALOGUE.size() && RULE_CATALOGUE[row].format_label == block.label) {
      ++number;
      const std::string expected = fmt::format("{}{:03}", block.prefix, number);
      EXPECT_EQ(RULE_CATALOGUE[row].code, expected);
      ++row;
    }
    EXPECT_GT(number, 0);
  }
  EXPECT_EQ(row, RULE_CATALOGUE.size());

  std::set<std::string_view> codes;
  for (const RuleInfo& info : RULE_CATALOGUE) codes.insert(info.code);
  EXPECT_EQ(codes.size(), RULE_CATALOGUE.size());
}

TEST(RuleCatalogueTest, RuleFindsTheRowOfItsCode) {
  static_assert(rule("VCF001") == &RULE_CATALOGUE.front());
  static_assert(rule("GLB005") == &RULE_CATALOGUE.back());
  static_assert(rule("SAM005")->code == "SAM005");
  static_assert(!rule("SAM005")->auto_fixable);
}

TEST(RuleCatalogueTest, ExactTextsKeepBackslashLetters) {
  struct TextCase {
    std::string_view code, title, description;
    bool auto_fixable;
    Severity severity;
  };
  constexpr TextCase kCases[] = {
      {"VCF001", "Inconsistent delimiter (spaces detected instead of tabs)",
       "VCF specification mandates single tab ('\\t') delimiters between columns. Spaces were "
       "detected.",
       true, Severity::Error},
      {"FQ001", "Line 1 does not start with '@'",
       "The first line of a 4-line FASTQ block must begin with '@'.", false, Severity::Error},
      {"GFF007", "Invalid phase",
       "Phase must be 0, 1, or 2 for CDS features (required by the GFF3 spec); non-CDS features "
       "must use '.'.",
       false, Severity::Error},
      {"SAM008", "Invalid QUAL field",
       "QUAL must be '*' when SEQ is '*', and otherwise contain only ASCII 33..=126 (Phred+33).",
       false, Severity::Error},
      {"GLB001", "Windows CRLF (\\r\\n) line endings detected",
       "CRLF line endings can silently break Unix bioinformatics tools.", true, Severity::Warning},
      {"GLB004", "Unknown or unsupported file format",
       "Could not infer format from extension or file header.", false, Severity::Warning},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    const auto row = std::find_if(RULE_CATALOGUE.begin(), RULE_CATALOGUE.end(),
                                  [&](const RuleInfo& info) { return info.code == c.code; });
    ASSERT_NE(row, RULE_CATALOGUE.end());
    EXPECT_EQ(row->title, c.title);
    EXPECT_EQ(row->description, c.description);
    EXPECT_EQ(row->auto_fixable, c.auto_fixable);
    EXPECT_EQ(row->severity, c.severity);
  }
}

}  // namespace
}  // namespace seqvet
