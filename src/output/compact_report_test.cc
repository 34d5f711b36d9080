#include "output/compact_report.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

TEST(CompactReportTest, OneLinePerDiagnostic) {
  struct CompactCase {
    const char* name;
    Severity severity;
    std::string_view path;
    std::uint64_t line;
    std::optional<std::uint64_t> col;
    std::string_view expected;
  };
  const CompactCase cases[] = {
      {"error with column", Severity::Error, "calls.vcf", 12, 5,
       "calls.vcf:12:5: [EVCF003] message text\n"},
      {"warning without column shows 1", Severity::Warning, "data/x.vcf", 3, std::nullopt,
       "data/x.vcf:3:1: [WVCF003] message text\n"},
      {"whole-file finding", Severity::Error, "gone.vcf", 0, std::nullopt,
       "gone.vcf:0:1: [EVCF003] message text\n"},
      {"invalid path bytes replaced", Severity::Error, "a\xFE.vcf", 1, 2,
       "a\xEF\xBF\xBD.vcf:1:2: [EVCF003] message text\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Diagnostic d;
    d.code = "VCF003";
    d.severity = c.severity;
    d.message = "message text";
    d.file_path = std::string(c.path);
    d.line_number = c.line;
    d.col_number = c.col;
    d.line_content = "never shown";
    d.help = "never shown either";
    EXPECT_EQ(compact_diagnostic(d), c.expected);
  }
}

}  // namespace
}  // namespace seqvet
