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
      // Issue 18: a line break in a path would split the finding.
      {"line breaks in path escaped", Severity::Error, "a\nb\r.vcf", 1, 2,
       "a\\x0ab\\x0d.vcf:1:2: [EVCF003] message text\n"},
      {"other controls kept off a terminal", Severity::Error, "a\x1b.vcf", 1, 2,
       "a\x1b.vcf:1:2: [EVCF003] message text\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Diagnostic d;
    d.rule = rule("VCF003");
    d.severity = c.severity;
    d.message = "message text";
    d.file_path = c.path;
    d.line_number = c.line;
    d.col_number = c.col;
    d.line_content = "never shown";
    d.help = "never shown either";
    EXPECT_EQ(compact_diagnostic(d), c.expected);
  }
}

// Issue 18: the message may carry the path (GLB004) or file contents; on a terminal every control
// character of path and message is escaped, off it only line breaks are.
TEST(CompactReportTest, ControlsInPathAndMessage) {
  Diagnostic d;
  d.rule = rule("GLB004");
  d.severity = Severity::Warning;
  d.message = "Unknown or unsupported file format for 'x\n\x1b[2J'";
  d.file_path = "x\n\x1b[2J";
  d.line_number = 1;
  EXPECT_EQ(compact_diagnostic(d, false),
            "x\\x0a\x1b[2J:1:1: [WGLB004] Unknown or unsupported file format for "
            "'x\\x0a\x1b[2J'\n");
  EXPECT_EQ(compact_diagnostic(d, true),
            "x\\x0a\\x1b[2J:1:1: [WGLB004] Unknown or unsupported file format for "
            "'x\\x0a\\x1b[2J'\n");
}

}  // namespace
}  // namespace seqvet
