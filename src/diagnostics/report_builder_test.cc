/*
 * Checks both modes of ReportBuilder with one helper that adds an error and a warning per line.
 * The first test keeps findings and follows their texts through a move and a copy of the report;
 * the second keeps none and looks at the counts alone.
 */
#include "diagnostics/report_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace seqvet {
namespace {

void add_two_findings_on_line(ReportBuilder& findings, std::uint64_t line, std::string content) {
  findings.add({.rule = rule("VCF003"), .severity = Severity::Error, .content = content}, line,
               "first on {}", line);
  findings.add({.rule = rule("VCF004"),
                .severity = Severity::Warning,
                .col = 2,
                .content = content,
                .help = "sort it"},
               line, "second");
  // The size stays the same, so a diagnostic still pointing into this buffer would show '#'
  // characters and fail the content checks below.
  content.assign(content.size(), '#');  // the line buffer is reused for the next line
}

TEST(ReportBuilderTest, FindingsKeepTheirTextsAndShareTheLine) {
  ReportBuilder findings("dir/calls.vcf", FileFormat::Vcf, true);
  add_two_findings_on_line(findings, 7, "chr1\t0\t.");
  add_two_findings_on_line(findings, 8, "chr2\t0\t.");
  FileReport report = std::move(findings.report());

  ASSERT_EQ(report.diagnostics.size(), 4u);
  EXPECT_EQ(report.errors, 2u);
  EXPECT_EQ(report.warnings, 2u);
  const Diagnostic& first = report.diagnostics[0];
  const Diagnostic& second = report.diagnostics[1];
  EXPECT_EQ(first.code(), "VCF003");
  // The finding never states this; it comes from the catalogue row, false for VCF003 and true for
  // VCF004.
  EXPECT_FALSE(first.auto_fixable());
  EXPECT_EQ(first.message, "first on 7");
  EXPECT_EQ(first.file_path, "dir/calls.vcf");
  EXPECT_EQ(first.line_number, 7u);
  EXPECT_FALSE(first.col_number);
  EXPECT_FALSE(first.help);
  EXPECT_EQ(first.line_content, "chr1\t0\t.");
  EXPECT_TRUE(second.auto_fixable());
  EXPECT_EQ(second.col_number, 2u);
  EXPECT_EQ(second.help, "sort it");
  // One copy of the line serves both of its findings; the next line gets its own.
  EXPECT_EQ(second.line_content->data(), first.line_content->data());
  EXPECT_EQ(report.diagnostics[2].line_content, "chr2\t0\t.");
  EXPECT_EQ(report.diagnostics[2].message, "first on 8");

  // A copy of the report keeps the texts alive when the original is gone.
  FileReport copy = report;
  report = FileReport{};
  EXPECT_EQ(copy.diagnostics[3].line_content, "chr2\t0\t.");
  EXPECT_EQ(copy.diagnostics[3].file_path, "dir/calls.vcf");
}

TEST(ReportBuilderTest, OnlyCountsWhenFindingsAreNotShown) {
  ReportBuilder findings("x.vcf", FileFormat::Vcf, false);
  // Each pass adds one error and one warning, hence 1000 of each and no diagnostics.
  for (std::uint64_t line = 1; line <= 1000; ++line) add_two_findings_on_line(findings, line, "x");
  EXPECT_TRUE(findings.report().diagnostics.empty());
  EXPECT_EQ(findings.report().errors, 1000u);
  EXPECT_EQ(findings.report().warnings, 1000u);
}

}  // namespace
}  // namespace seqvet
