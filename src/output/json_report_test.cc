/*
 * Pins down the exact text of a JSON report. A summary of two files is compared byte for byte with
 * a full expected document, once as a string and once as written to a file. The other tests change
 * parts of that summary, or build a small one, and look for the lines that should differ. Several
 * of them address the files and diagnostics by index, so the order in two_file_summary() matters.
 */
#include "output/json_report.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace seqvet {
namespace {

// Two files: a VCF file whose lines end in CR LF and a file of unknown format.
CheckSummary two_file_summary() {
  // The total of errors is left at its default and appears as 0 in the document.
  CheckSummary summary;
  summary.files_checked = 2;
  summary.total_warnings = 2;
  summary.elapsed_seconds = 0.001873;

  FileReport vcf;
  vcf.path = "data/calls.vcf";
  vcf.format = FileFormat::Vcf;
  vcf.lines_scanned = 3;
  Diagnostic crlf;
  crlf.rule = rule("GLB001");
  crlf.severity = Severity::Warning;
  // The text holds a backslash and a letter, not real line ends, so the document shows each
  // backslash doubled.
  crlf.message = "Windows CRLF (\\r\\n) line endings detected";
  crlf.file_path = "data/calls.vcf";
  crlf.line_number = 1;
  crlf.col_number = 21;
  crlf.help = "Run `seqvet fix <file>` to convert CRLF to Unix (\\n) line endings";
  // add() also counts the finding: the "warnings": 1 of this file is set nowhere else.
  vcf.add(crlf);

  // Format and scanned lines stay unset here, which gives the null and the 0 in the expected
  // document.
  FileReport unknown;
  unknown.path = "data/notes.txt";
  Diagnostic glb004;
  glb004.rule = rule("GLB004");
  glb004.severity = Severity::Warning;
  glb004.message = "Unknown or unsupported file format for 'data/notes.txt'";
  glb004.file_path = "data/notes.txt";
  glb004.line_number = 1;
  glb004.help = "Specify format explicitly with `--format <vcf|fastq|fasta|bed|gff3|gtf|sam>`";
  unknown.add(glb004);

  // Files are rendered in this order; later tests use index 0 for the VCF file and 1 for the
  // unknown one.
  summary.file_reports.push_back(std::move(vcf));
  summary.file_reports.push_back(std::move(unknown));
  return summary;
}

// A raw string, so its backslashes are those of the JSON itself. The line feed after the last
// brace belongs to the document.
constexpr std::string_view kTwoFileDocument = R"({
  "files_checked": 2,
  "total_errors": 0,
  "total_warnings": 2,
  "file_reports": [
    {
      "path": "data/calls.vcf",
      "format": "Vcf",
      "errors": 0,
      "warnings": 1,
      "diagnostics": [
        {
          "code": "GLB001",
          "severity": "Warning",
          "message": "Windows CRLF (\\r\\n) line endings detected",
          "file_path": "data/calls.vcf",
          "line_number": 1,
          "col_number": 21,
          "line_content": null,
          "help": "Run `seqvet fix <file>` to convert CRLF to Unix (\\n) line endings",
          "auto_fixable": true
        }
      ],
      "lines_scanned": 3
    },
    {
      "path": "data/notes.txt",
      "format": null,
      "errors": 0,
      "warnings": 1,
      "diagnostics": [
        {
          "code": "GLB004",
          "severity": "Warning",
          "message": "Unknown or unsupported file format for 'data/notes.txt'",
          "file_path": "data/notes.txt",
          "line_number": 1,
          "col_number": null,
          "line_content": null,
          "help": "Specify format explicitly with `--format <vcf|fastq|fasta|bed|gff3|gtf|sam>`",
          "auto_fixable": false
        }
      ],
      "lines_scanned": 0
    }
  ],
  "elapsed_seconds": 0.001873
}
)";

TEST(JsonReportTest, RendersTwoFileDocument) {
  EXPECT_EQ(render_json_report(two_file_summary()), kTwoFileDocument);
}

TEST(JsonReportTest, EmptyRunAndCleanFileUseEmptyArrays) {
  CheckSummary summary;
  // A whole number keeps its fraction, "2.0", so it still reads as a floating-point value.
  summary.elapsed_seconds = 2.0;
  std::string document = render_json_report(summary);
  EXPECT_EQ(document,
            "{\n  \"files_checked\": 0,\n  \"total_errors\": 0,\n  \"total_warnings\": 0,\n"
            "  \"file_reports\": [],\n  \"elapsed_seconds\": 2.0\n}\n");

  FileReport clean;
  clean.path = "ok.bed";
  clean.format = FileFormat::Bed;
  clean.lines_scanned = 10;
  summary.files_checked = 1;
  summary.file_reports.push_back(clean);
  // JSON has no way to write NaN, so null is expected in its place.
  summary.elapsed_seconds = std::numeric_limits<double>::quiet_NaN();
  document = render_json_report(summary);
  // The six spaces are two for each of the three open containers: the document, the array of files
  // and the file's object.
  EXPECT_NE(document.find("      \"diagnostics\": [],\n"), std::string::npos) << document;
  EXPECT_NE(document.find("  \"elapsed_seconds\": null\n}\n"), std::string::npos) << document;
}

TEST(JsonReportTest, EscapesMessageAndKeepsNonAsciiContent) {
  CheckSummary summary = two_file_summary();
  // A reference into the summary, so each change below shows in the next rendering. It stays valid
  // because no report or diagnostic is added meanwhile.
  Diagnostic& d = summary.file_reports[0].diagnostics[0];
  d.message = "bad \"ID\" \\ here\tthere";
  // The last two bytes are one valid UTF-8 character and must come through unescaped, while the
  // tabs become \t.
  d.line_content = "chr1\t100\tcaf\xC3\xA9";
  const std::string document = render_json_report(summary);
  EXPECT_NE(document.find(R"("message": "bad \"ID\" \\ here\tthere",)"), std::string::npos);
  EXPECT_NE(document.find("\"line_content\": \"chr1\\t100\\tcaf\xC3\xA9\","), std::string::npos);

  // Bytes that are not UTF-8 would make the document invalid JSON; they are replaced.
  d.message = "bad \xFF byte";
  const std::string replaced = render_json_report(summary);
  // EF BF BD is U+FFFD in UTF-8; the single bad byte becomes one such character and the text
  // around it stays.
  EXPECT_NE(replaced.find("\"message\": \"bad \xEF\xBF\xBD byte\","), std::string::npos);
}

// Issue 18: a path that is not valid UTF-8 no longer loses the whole document; it is written with
// U+FFFD replacements, as the text reports show it.
TEST(JsonReportTest, InvalidUtf8PathIsWrittenWithReplacements) {
  CheckSummary summary = two_file_summary();
  summary.file_reports[1].path = "data/bad\xFF.vcf";
  // C3 opens a two-byte sequence, but "x" cannot continue it. Only the C3 is replaced, and the "x"
  // must survive.
  summary.file_reports[0].diagnostics[0].file_path = "data/\xC3x.vcf";
  const std::string document = render_json_report(summary);
  EXPECT_NE(document.find("      \"path\": \"data/bad\xEF\xBF\xBD.vcf\",\n"), std::string::npos)
      << document;
  EXPECT_NE(document.find("          \"file_path\": \"data/\xEF\xBF\xBDx.vcf\",\n"),
            std::string::npos)
      << document;
  // Only the two paths differ from the document with valid paths.
  std::string valid = document;
  // Puts the valid paths back, one occurrence each, so that any other difference would show in the
  // comparison below.
  for (const auto& [shown, original] :
       {std::pair<std::string_view, std::string_view>{"data/bad\xEF\xBF\xBD.vcf", "data/notes.txt"},
        {"data/\xEF\xBF\xBDx.vcf", "data/calls.vcf"}}) {
    valid.replace(valid.find(shown), shown.size(), original);
  }
  EXPECT_EQ(valid, kTwoFileDocument);
}

TEST(JsonReportTest, WriteEmitsWholeDocument) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(write_json_report(file, two_file_summary()).has_value());
  // Needed between writing and reading on one stream; it also moves back to the start.
  std::rewind(file);
  // Must be larger than the document, or the text read would be cut short and the comparison fail.
  // The count from fread then trims the unused rest.
  std::string written(4096, '\0');
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  EXPECT_EQ(written, kTwoFileDocument);
}

}  // namespace
}  // namespace seqvet
