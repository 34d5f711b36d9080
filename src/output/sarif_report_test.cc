/*
 * Checks the SARIF output from its parts to the whole: the path-to-URI conversion, the rule names,
 * then a rendered log with two findings. The log is compared piecewise, since its rules section
 * depends on the whole catalogue: the start, the rule count and the base URI are searched for, and
 * only the part from the results onwards is compared in full.
 */
#include "output/sarif_report.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace seqvet {
namespace {

// All cases share the directory "/work/project". "/work/projectile" begins with the same text but
// is a different component, so it must stay absolute, and "./data/../y.bed" must collapse before
// the comparison.
TEST(SarifReportTest, PathsBecomeUrisRelativeToTheCurrentDirectory) {
  struct Case {
    std::string_view path;
    std::string_view uri;
    bool relative;
  };
  const Case cases[] = {
      {"data/calls.vcf", "data/calls.vcf", true},
      {"./data//calls.vcf", "data/calls.vcf", true},
      {"../other/x.bed", "../other/x.bed", true},
      {"/work/project/data/x.bed", "data/x.bed", true},
      {"/work/project/./data/../y.bed", "y.bed", true},
      {"/work/projectile/x.bed", "file:///work/projectile/x.bed", false},
      {"/tmp/x.bed", "file:///tmp/x.bed", false},
      {"-", "-", true},
      // Reserved and non-ASCII bytes are percent-encoded, also bytes that are not UTF-8; a colon
      // in the first segment can no longer be read as a scheme.
      {"a b/c:d#e%f?.vcf", "a%20b/c%3Ad%23e%25f%3F.vcf", true},
      {"\xC3\xBC\xFF.vcf", "%C3%BC%FF.vcf", true},
      {"/tmp/x y.bed", "file:///tmp/x%20y.bed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const SarifUri uri = sarif_uri(c.path, "/work/project");
    EXPECT_EQ(uri.uri, c.uri);
    EXPECT_EQ(uri.relative, c.relative);
  }
}

TEST(SarifReportTest, RuleNamesAreIdentifiersMadeOfTheTitle) {
  EXPECT_EQ(sarif_rule_name("Invalid REF allele"), "InvalidREFAllele");
  // "<=" and the brackets only separate words, so "POS" and "0" are joined.
  EXPECT_EQ(sarif_rule_name("Invalid coordinate (POS <= 0)"), "InvalidCoordinatePOS0");
  // The title holds literal backslashes, not control characters, so "r" and "n" are words of their
  // own and become "R" and "N".
  EXPECT_EQ(sarif_rule_name("Windows CRLF (\\r\\n) line endings detected"),
            "WindowsCRLFRNLineEndingsDetected");
}

TEST(SarifReportTest, ResultsNameTheirRuleLevelMessageAndLocation) {
  CheckSummary summary;
  FileReport report;
  report.path = "d/x.vcf";
  Diagnostic located;
  located.rule = rule("VCF003");
  located.severity = Severity::Error;
  located.message = "POS \"0\"";
  located.file_path = "d/x.vcf";
  located.line_number = 12;
  located.col_number = 5;
  report.add(located);
  // The copy keeps path and message, so the two results differ in rule, level and region alone.
  Diagnostic whole_file = located;
  whole_file.rule = rule("GLB002");
  whole_file.severity = Severity::Warning;
  whole_file.line_number = 0;
  whole_file.col_number.reset();
  report.add(whole_file);
  summary.file_reports.push_back(std::move(report));
  const std::vector<std::string> help(RULE_CATALOGUE.size(), "help text");
  // The context only views `help`, so the vector has to outlive the call. The space in the
  // directory shows up as "%20" in the base URI below.
  const std::string log = render_sarif_report(summary, SarifContext{"/home/u/p q", "9.9.9", help});

  // rfind with position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(log.rfind("{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
                      "  \"version\": \"2.1.0\",\n",
                      0),
            0u);
  EXPECT_EQ(log.back(), '\n');
  EXPECT_NE(log.find("\"semanticVersion\": \"9.9.9\""), std::string::npos);
  // One rule per catalogue row.
  std::size_t rules = 0;
  // Each rule writes this key once and nothing else does, so counting it counts the rules.
  for (std::size_t at = log.find("\"defaultConfiguration\""); at != std::string::npos;
       at = log.find("\"defaultConfiguration\"", at + 1)) {
    ++rules;
  }
  EXPECT_EQ(rules, RULE_CATALOGUE.size());
  EXPECT_NE(log.find("\"%SRCROOT%\": {\n          \"uri\": \"file:///home/u/p%20q/\"\n"),
            std::string::npos)
      << log;
  const std::string results = log.substr(log.find("\"results\""));
  // The rules of the GLB block follow those of every format.
  const auto glb002 = rule("GLB002") - RULE_CATALOGUE.data();
  EXPECT_EQ(results, fmt::format(
                         R"("results": [
        {{
          "ruleId": "VCF003",
          "ruleIndex": 2,
          "level": "error",
          "message": {{
            "text": "POS \"0\""
          }},
          "locations": [
            {{
              "physicalLocation": {{
                "artifactLocation": {{
                  "uri": "d/x.vcf",
                  "uriBaseId": "%SRCROOT%"
                }},
                "region": {{
                  "startLine": 12,
                  "startColumn": 5
                }}
              }}
            }}
          ]
        }},
        {{
          "ruleId": "GLB002",
          "ruleIndex": {glb002},
          "level": "warning",
          "message": {{
            "text": "POS \"0\""
          }},
          "locations": [
            {{
              "physicalLocation": {{
                "artifactLocation": {{
                  "uri": "d/x.vcf",
                  "uriBaseId": "%SRCROOT%"
                }}
              }}
            }}
          ]
        }}
      ]
    }}
  ]
}}
)",
                         fmt::arg("glb002", glb002)));
}

}  // namespace
}  // namespace seqvet
