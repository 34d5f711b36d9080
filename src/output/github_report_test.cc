#include "output/github_report.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

Diagnostic finding(const RuleInfo* rule, Severity severity, std::string_view message,
                   std::string_view path, std::uint64_t line, std::optional<std::uint64_t> column) {
  Diagnostic d;
  d.rule = rule;
  d.severity = severity;
  d.message = message;
  d.file_path = path;
  d.line_number = line;
  d.col_number = column;
  return d;
}

TEST(GithubReportTest, OneCommandPerFindingWithWhatIsKnown) {
  struct Case {
    Diagnostic diagnostic;
    std::string_view expected;
  };
  const Case cases[] = {
      {finding(rule("VCF003"), Severity::Error, "POS is 0", "data/calls.vcf", 12, 5),
       "::error file=data/calls.vcf,line=12,col=5,title=VCF003::POS is 0\n"},
      {finding(rule("VCF004"), Severity::Warning, "unsorted", "a.vcf", 3, std::nullopt),
       "::warning file=a.vcf,line=3,title=VCF004::unsorted\n"},
      // Line 0 is the file as a whole: neither line nor column.
      {finding(rule("GLB002"), Severity::Error, "Failed to read file", "x.gz", 0, 4),
       "::error file=x.gz,title=GLB002::Failed to read file\n"},
      // Column 0 is no column.
      {finding(rule("BED001"), Severity::Error, "m", "b.bed", 1, 0),
       "::error file=b.bed,line=1,title=BED001::m\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(github_annotation(c.diagnostic), c.expected);
  }
}

TEST(GithubReportTest, EscapesWhatWouldEndTheCommand) {
  // The message escapes %, CR and LF; a property also : and , (a path may hold any of them).
  const Diagnostic d =
      finding(rule("GLB003"), Severity::Error, "50% bad\r\nnext: a, b", "dir:x/a,b%\n.bed", 7, 2);
  EXPECT_EQ(github_annotation(d),
            "::error file=dir%3Ax/a%2Cb%25%0A.bed,line=7,col=2,title=GLB003::50%25 bad%0D%0Anext: "
            "a, b\n");
  // A path that is not UTF-8 is shown as the text reports show it.
  const Diagnostic raw = finding(rule("GLB003"), Severity::Error, "m", "n\xffme.bed", 1, 1);
  EXPECT_EQ(github_annotation(raw),
            "::error file=n\xEF\xBF\xBDme.bed,line=1,col=1,title=GLB003::m\n");
}

}  // namespace
}  // namespace seqvet
