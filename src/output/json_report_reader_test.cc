/*
 * Tests the report reader against the real renderer instead of stored documents. One summary with
 * many kinds of content is rendered, and the tests read that document back unchanged, with one
 * chosen change, or with random damage. Round trips are judged by rendering again and comparing
 * texts. Because the altered documents are made by searching the rendered text, a change to the
 * layout or to varied_summary() can affect the later tests too.
 */
#include "output/json_report_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "output/json_report.h"

namespace seqvet {
namespace {

// Between them the three reports cover optional members both set and null, both severities,
// escaped characters, a path that is not UTF-8, and a file without diagnostics.
CheckSummary varied_summary() {
  CheckSummary summary;
  FileReport vcf;
  vcf.path = "data/ca\"lls\\.vcf";
  vcf.format = FileFormat::Vcf;
  vcf.lines_scanned = 12;
  Diagnostic full;
  full.rule = rule("VCF003");
  full.severity = Severity::Error;
  // Holds a quote, a tab, a control character with no short escape, and characters of two, three
  // and four UTF-8 bytes. The refusal test also searches for "POS {}".
  full.message = "POS {} is \"0\"\t\x01 – ü 𝄞";
  full.file_path = "data/ca\"lls\\.vcf";
  full.line_number = 12;
  full.col_number = 5;
  full.line_content = "chr1\t0\t.\tA";
  full.help = "Use 1-based positions";
  vcf.add(full);
  Diagnostic bare;
  bare.rule = rule("GLB001");
  bare.severity = Severity::Warning;
  bare.message = "Windows CRLF (\\r\\n) line endings detected";
  bare.file_path = "data/ca\"lls\\.vcf";
  bare.line_number = 1;
  vcf.add(bare);
  FileReport unreadable;
  unreadable.path = "n\xffme.bed";  // written with U+FFFD
  // No severity is set, yet the total of 2 errors below counts this one, so the default has to be
  // Error.
  Diagnostic glb002;
  glb002.rule = rule("GLB002");
  glb002.message = "Failed to read file: gone";
  glb002.file_path = "n\xffme.bed";
  unreadable.add(glb002);
  FileReport clean;
  clean.path = "clean.bam";
  clean.format = FileFormat::Bam;
  // The list copies the reports, so they must be filled before this line.
  summary.file_reports = {vcf, unreadable, clean};
  // Set by hand, since add() only counts within one file; the reader refuses the document if they
  // do not match.
  summary.files_checked = 3;
  summary.total_errors = 2;
  summary.total_warnings = 1;
  summary.elapsed_seconds = 1.5e-7;
  return summary;
}

// Documents are compared, not summaries: NaN is unequal to itself, and the invalid path byte comes
// back as U+FFFD, which then renders unchanged.
TEST(JsonReportReaderTest, ReadingAReportAndWritingItAgainGivesTheSameDocument) {
  for (const double seconds : {1.5e-7, 0.0, 12.25, std::nan("")}) {
    CheckSummary summary = varied_summary();
    summary.elapsed_seconds = seconds;
    const std::string document = render_json_report(summary);
    const auto read = read_json_report(document);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(render_json_report(*read), document);
  }
  const auto empty = read_json_report(render_json_report(CheckSummary{}));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->files_checked, 0u);
  // Keys in another order and other white space are read alike.
  const auto reordered = read_json_report(
      R"({"file_reports":[],"elapsed_seconds":2,"total_warnings":0,"total_errors":0,)"
      "\n\"files_checked\":0}");
  ASSERT_TRUE(reordered.has_value()) << reordered.error();
  EXPECT_EQ(reordered->elapsed_seconds, 2.0);
}

TEST(JsonReportReaderTest, WhatIsNotAReportOfThisProgramIsRefusedSayingWhere) {
  const std::string valid = render_json_report(varied_summary());
  struct Case {
    std::string text;
    std::string_view error;
  };
  // Changes the first occurrence only. `from` must occur in the document, because replace() throws
  // when given the npos of a failed search.
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = valid;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const Case cases[] = {
      {"", "line 1: expected an object"},
      {"[]", "line 1: expected an object"},
      {valid.substr(0, valid.find("\"file_reports\"")), "line 5: expected a string"},
      {valid.substr(0, valid.find("\"lines_scanned\"") + 8), "unterminated string"},
      {valid + "{}", "text after the end of the document"},
      {replaced("\"VCF003\"", "\"VCF999\""), "line 13: unknown rule code \"VCF999\""},
      {replaced("\"Error\"", "\"Fatal\""), "severity must be"},
      {replaced("\"Vcf\"", "\"Xml\""), "unknown format \"Xml\""},
      {replaced("\"lines_scanned\": 12", "\"lines_read\": 12"), "unknown key \"lines_read\""},
      {replaced("\"help\": null,\n", ""), "a diagnostic without \"help\""},
      {replaced("\"total_errors\": 2", "\"total_errors\": 3"),
       "the totals do not add up to the file reports"},
      {replaced("\"errors\": 1,\n      \"warnings\": 1", "\"errors\": 0,\n      \"warnings\": 1"),
       "counts 0 errors and 1 warnings, but its diagnostics hold 1 and 1"},
      {replaced("\"auto_fixable\": false", "\"auto_fixable\": true"),
       "VCF003 is not fixable in this version of seqvet"},
      {replaced("\"line_number\": 12", "\"line_number\": -12"), "expected a whole number"},
      {replaced("\"line_number\": 12", "\"line_number\": 1.5"), "expected a whole number"},
      {replaced("\"code\": \"VCF003\"", "\"code\": \"VCF003\", \"code\": \"VCF003\""),
       "key \"code\" given twice"},
      {replaced("POS {}", "POS \\ud800"), "unpaired surrogate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    const auto read = read_json_report(c.text);
    ASSERT_FALSE(read.has_value());
    EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
  }
}

// Damaged reports never crash the reader, and whatever it accepts it writes back as a document
// that reads as the same report.
TEST(JsonReportReaderTest, WhatItAcceptsOfDamagedReportsRoundTrips) {
  const std::string valid = render_json_report(varied_summary());
  // A fixed seed makes each run damage the documents in the same way, so a failure can be
  // repeated.
  std::mt19937 random(29);
  // Mostly bytes with a meaning in JSON, so that edits often hit the syntax, plus a byte that is
  // invalid in UTF-8 and a raw control character.
  constexpr std::string_view kBytes = "{}[]\",:0123456789.-+eEnultrfas \\\n\xff\x01";
  std::size_t accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string damaged = valid;
    // One to three edits, each replacing, inserting or erasing a byte. The document is far longer
    // than three bytes, so the modulo below never divides by zero.
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
      const std::size_t at = random() % damaged.size();
      const char byte = kBytes[random() % kBytes.size()];
      switch (random() % 3) {
        case 0:
          damaged[at] = byte;
          break;
        case 1:
          damaged.insert(at, 1, byte);
          break;
        default:
          damaged.erase(at, 1);
      }
    }
    const auto read = read_json_report(damaged);
    if (!read) continue;
    ++accepted;
    // The comparison starts from this text, not from `damaged`, which may differ in white space or
    // in bytes that rendering replaces.
    const std::string written = render_json_report(*read);
    const auto again = read_json_report(written);
    ASSERT_TRUE(again.has_value()) << again.error() << "\n" << damaged;
    EXPECT_EQ(render_json_report(*again), written) << damaged;
  }
  // Some damage leaves a report (a changed digit of a line number, a letter of a message).
  EXPECT_GT(accepted, 50u);
}

}  // namespace
}  // namespace seqvet
