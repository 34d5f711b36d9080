/*
 * Checks the per-rule tally and its two renderings. The tally test goes through a helper that
 * spreads findings over two file reports, so counts must be merged across files before they are
 * sorted. The rendering test takes hand-made counts instead, so its expected text and JSON do not
 * depend on the tally.
 */
#include "output/rule_statistics.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

// The second report adds one BED008 warning to whatever is listed, so expected totals are the
// listed findings plus one.
CheckSummary summary_of(const std::vector<std::pair<const RuleInfo*, Severity>>& findings) {
  CheckSummary summary;
  FileReport report;
  for (const auto& [rule, severity] : findings) {
    Diagnostic d;
    d.rule = rule;
    d.severity = severity;
    report.add(d);
  }
  summary.file_reports.push_back(std::move(report));
  // A second file's findings count towards the same rules.
  FileReport other;
  Diagnostic d;
  d.rule = rule("BED008");
  d.severity = Severity::Warning;
  other.add(d);
  summary.file_reports.push_back(std::move(other));
  return summary;
}

TEST(RuleStatisticsTest, MostFindingsFirstTiesInCatalogueOrder) {
  const CheckSummary summary = summary_of({{rule("GLB001"), Severity::Warning},
                                           {rule("BED003"), Severity::Error},
                                           {rule("BED008"), Severity::Warning},
                                           {rule("VCF003"), Severity::Error},
                                           {rule("GLB001"), Severity::Warning}});
  const auto counts = count_findings_by_rule(summary);
  // Five listed findings and the helper's extra one fall on four rules. ASSERT stops here on a
  // wrong size, as the indexing below would run out of range.
  ASSERT_EQ(counts.size(), 4u);
  // BED008 and GLB001 have two each; BED comes before GLB in the catalogue, VCF before BED.
  EXPECT_EQ(counts[0].rule->code, "BED008");
  EXPECT_EQ(counts[1].rule->code, "GLB001");
  // VCF003 and BED003 tie at one finding each.
  EXPECT_EQ(counts[2].rule->code, "VCF003");
  EXPECT_EQ(counts[3].rule->code, "BED003");
  EXPECT_EQ(counts[0].count, 2u);
  EXPECT_EQ(counts[3].count, 1u);
}

TEST(RuleStatisticsTest, TextColumnsAndJson) {
  const std::vector<RuleCount> counts = {
      {rule("BED008"), 1234}, {rule("FQ001"), 7}, {rule("GLB001"), 1}};
  // The largest count, 1234, sets a column four wide, so 7 and 1 get three leading spaces.
  EXPECT_EQ(statistics_text(counts, false),
            "1234  BED008  warning  Unsorted BED records\n"
            "   7  FQ001   error    Line 1 does not start with '@'\n"
            "   1  GLB001  warning  Windows CRLF (\\r\\n) line endings detected\n");
  EXPECT_EQ(statistics_text({}, false), "");
  // "error" is padded to the seven characters of "warning" inside the escape sequence, so the
  // titles stay aligned in colour too.
  EXPECT_NE(statistics_text(counts, true).find("\x1b[1;31merror  \x1b[0m"), std::string::npos);
  EXPECT_EQ(statistics_json(std::span(counts).first(1)),
            "[\n"
            "  {\n"
            "    \"code\": \"BED008\",\n"
            "    \"count\": 1234,\n"
            "    \"severity\": \"Warning\",\n"
            "    \"title\": \"Unsorted BED records\",\n"
            "    \"auto_fixable\": true\n"
            "  }\n"
            "]\n");
  EXPECT_EQ(statistics_json({}), "[]\n");
}

}  // namespace
}  // namespace seqvet
