/*
 * Compares explanations of real catalogue rules with literal text, so a change to a rule's title,
 * description or example can require a change here. The first three tests call
 * rule_explanation_text with the colour flag given explicitly; the last one sends two rules
 * through print_rule_explanations to a temporary file, then to a stream that cannot be written.
 */
#include "rules/rule_explanation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "diagnostics/rule_selection.h"

namespace seqvet {
namespace {

// The code must be in the catalogue: a negative rule_index would turn into a huge subscript.
const RuleInfo& row(std::string_view code) {
  return RULE_CATALOGUE[static_cast<std::size_t>(rule_index(code))];
}

TEST(RuleExplanationTest, FixableRuleShowsItsExampleAndTheRepair) {
  EXPECT_EQ(rule_explanation_text(row("BED008"), false),
            "BED008: Unsorted BED records\n"
            "  format:   BED\n"
            "  severity: warning\n"
            "  fixable:  yes: `seqvet fix` repairs it with --sort\n"
            "\n"
            "  chromStart decreases on the same chromosome contig.\n"
            "\n"
            "  Example, line 2 of example.bed:\n"
            "    chr1\\t100\\t200\n"
            "  `seqvet fix --sort example.bed` writes it as line 1:\n"
            "    chr1\\t100\\t200\n"
            "  (\\t stands for a tab)\n");
}

TEST(RuleExplanationTest, RemovedLinesAndRulesWithoutRepairOrExample) {
  struct Case {
    std::string_view code;
    std::string_view expected_end;
  };
  const Case cases[] = {
      // The repair removes the faulty line; an empty line is named, not shown blank.
      {"VCF009",
       "  Example, line 4 of example.vcf:\n"
       "    (an empty line)\n"
       "  `seqvet fix example.vcf` removes it.\n"},
      // Not fixable: the example alone, bytes that are not text shown as escapes.
      {"GLB003",
       "  fixable:  no\n"
       "\n"
       "  File contains invalid UTF-8 byte sequences.\n"
       "\n"
       "  Example, line 1 of example.bed:\n"
       "    chr1\\t100\\t200\\tn\\xffme\n"
       "  (\\t stands for a tab, \\xNN stands for the byte of hexadecimal value NN)\n"},
      // No small text file shows a read failure: no example at all.
      {"GLB002",
       "  fixable:  no\n"
       "\n"
       "  The file could not be read completely (I/O error, or corrupt/truncated gzip data).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string text = rule_explanation_text(row(c.code), false);
    // Must stop the case on failure: with a shorter text the subtraction below would wrap around
    // and substr would throw.
    ASSERT_GE(text.size(), c.expected_end.size());
    EXPECT_EQ(text.substr(text.size() - c.expected_end.size()), c.expected_end) << text;
  }
}

TEST(RuleExplanationTest, ColourMarksCodeTitleSeverityAndRepair) {
  const std::string text = rule_explanation_text(row("GLB001"), true);
  // With start position 0, rfind can match only at the very beginning, so a result of 0 means that
  // the text starts with this prefix.
  EXPECT_EQ(text.rfind("\x1b[1;36mGLB001\x1b[0m: \x1b[1mWindows CRLF", 0), 0u) << text;
  EXPECT_NE(text.find("severity: \x1b[1;33mwarning\x1b[0m\n"), std::string::npos) << text;
  EXPECT_NE(text.find("fixable:  \x1b[1;32myes\x1b[0m: "), std::string::npos) << text;
  // An error is painted with colour 31, where the warning above has 33.
  EXPECT_NE(rule_explanation_text(row("FQ001"), true).find("severity: \x1b[1;31merror\x1b[0m\n"),
            std::string::npos);
}

TEST(RuleExplanationTest, PrintSeparatesRulesByAnEmptyLineAndReportsWriteErrors) {
  const std::vector<const RuleInfo*> rules = {&row("FA001"), &row("FA002")};
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(print_rule_explanations(file, rules).has_value());
  // The same stream is read back, so its position has to return to the start first.
  std::rewind(file);
  std::string written(64 * 1024, '\0');
  // fread returns the bytes it got, and the resize cuts the unused zero bytes off the buffer.
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  // The expected text is built without colour, so this holds only while color_enabled() is false.
  EXPECT_EQ(written, rule_explanation_text(*rules[0], false) + "\n" +
                         rule_explanation_text(*rules[1], false));

  // A stream opened for reading makes the write fail.
  std::FILE* read_only = std::fopen("/dev/null", "r");
  ASSERT_NE(read_only, nullptr);
  const auto failed = print_rule_explanations(read_only, rules);
  std::fclose(read_only);
  EXPECT_FALSE(failed.has_value());
}

}  // namespace
}  // namespace seqvet
