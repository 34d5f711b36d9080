/*
 * Runs the FASTQ linter over small inputs built in the code and compares its findings with the
 * expected ones. Most tests are tables of cases that pair an input with rows of rule code, line
 * and column, and expect_case or lint_bytes takes each one through the linter. They cover the
 * four-line record structure, the letters allowed in a sequence, the exact wording of diagnostics
 * and the handling of line ends, undecodable lines and the error limit. The last test builds a
 * gzip stream that ends early, to check what is reported when reading fails partway.
 */
#include "linters/fastq.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <string_view>
#include <vector>

#include "linters/lint_test_util.h"

namespace seqvet {
namespace {

using testing::lint_bytes;
using testing::Row;
using testing::rows;

// A clean record of four lines. It ends with LF, so cases can append further records or blank
// lines to it and still know the line numbers.
constexpr std::string_view kRecord = "@r1\nACGT\n+\nIIII\n";

using testing::LintCase;

// Fixes the format to FASTQ, so the tables below hold nothing but inputs and expectations.
void expect_case(const LintCase& c) { testing::expect_lint_case(FileFormat::Fastq, c); }

// Cases for the order and content of the four lines of a record. One fault can produce several
// rows, and these are listed in the order in which the linter reports them.
TEST(FastqLinterTest, RecordChecks) {
  const std::string two = std::string(kRecord) + "@r2\nACGT\n+\nIIII\n";
  // The number after the expected rows is the count of lines read, blank ones included:
  // blank_lines_between_records has 1 + 4 + 2 + 4 = 11.
  const LintCase cases[] = {
      {"two_records_clean", two, {}, 8},
      {"blank_lines_between_records",
       "\n" + std::string(kRecord) + "\n\n" + std::string(kRecord),
       {},
       11},
      {"blank_separator", "@r1\nACGT\n\nIIII\n", {{"FQ002", 3, 1}}, 4},
      {"separator_without_plus", "@r1\nACGT\n-\nIIII\n", {{"FQ002", 3, 1}}, 4},
      {"separator_with_repeated_title", "@r1\nACGT\n+r1 extra\nIIII\n", {}, 4},
      {"blank_sequence_and_quality", "@r1\n\n+\n\n", {}, 4},
      {"blank_sequence_with_quality", "@r1\n\n+\nIIII\n", {{"FQ003", 4, 1}}, 4},
      {"header_without_at", ">r1\nACGT\n+\nIIII\n", {{"FQ001", 1, 1}}, 4},
      {"quality_too_short", "@r1\nACGT\n+\nIII\n", {{"FQ003", 4, 1}}, 4},
      {"quality_space", "@r1\nACGT\n+\nI II\n", {{"FQ005", 4, 2}}, 4},
      {"quality_byte_127", "@r1\nACGT\n+\nII\x7fI\n", {{"FQ005", 4, 3}}, 4},
      {"quality_first_bad_byte_only", "@r1\nACGT\n+\n\x1f \x7f~\n", {{"FQ005", 4, 1}}, 4},
      {"quality_range_ends_allowed", "@r1\nAC\n+\n!~\n", {}, 4},
      {"quality_length_and_range", "@r1\nACGT\n+\nI I\n", {{"FQ003", 4, 1}, {"FQ005", 4, 2}}, 4},
      // Lengths are compared in bytes: a two-byte character counts twice.
      {"quality_length_in_bytes", "@r1\nA\xc3\xa9\n+\nIII\n", {{"FQ004", 2, 2}}, 4},
      {"truncated_after_sequence", "@r1\nACGT\n", {{"FQ006", 2, std::nullopt}}, 2},
      {"truncated_after_separator",
       std::string(kRecord) + "@r2\nACGT\n+\n",
       {{"FQ006", 7, std::nullopt}},
       7},
      // A quality line is compared with the most recent sequence line, even a shifted one.
      {"missing_separator_shifts_records",
       "@r1\nACGT\nIIII\n@r2\nACGT\n+\nIIII\n",
       {{"FQ002", 3, 1},
        {"FQ003", 4, 1},
        {"FQ001", 5, 1},
        {"FQ004", 6, 1},
        {"FQ002", 7, 1},
        {"FQ006", 7, std::nullopt}},
       7},
  };
  for (const auto& c : cases) expect_case(c);
}

// Checks which letters a sequence line may hold, in both cases, and that one line gives at most
// one FQ004, placed at its first bad byte.
TEST(FastqLinterTest, SequenceCharacters) {
  struct SequenceCase {
    std::string_view sequence;
    // 1-based byte column of the first refused character, or nullopt for a clean sequence. AXGZ
    // expects 2, for the X; the Z after it adds no second row.
    std::optional<std::uint64_t> bad_col;
  };
  const SequenceCase cases[] = {
      {"acgtn", std::nullopt},
      {"NNNN", std::nullopt},
      {"ACGU", std::nullopt},
      {"ACGT.N", std::nullopt},
      {"BDHKMRSVWY", std::nullopt},
      {"bdhkmrsvwyu", std::nullopt},
      {"ACGT-N", 5},
      {"AXGZ", 2},
      {"E", 1},
      {"ACG*", 4},
      {"AC GT", 3},
      {"A\xc3\xa9", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sequence);
    // The quality is as long as the sequence in bytes, so no FQ003 can join the expected row. The
    // sequence of A and a two-byte character gets three I's.
    const std::string quality(c.sequence.size(), 'I');
    const FileReport report =
        lint_bytes(FileFormat::Fastq, fmt::format("@r1\n{}\n+\n{}\n", c.sequence, quality));
    std::vector<Row> expected;
    if (c.bad_col) expected.push_back({"FQ004", 2, c.bad_col});
    EXPECT_EQ(rows(report), expected);
  }
}

// Pins down the user-visible texts, severity and fixable flag of each rule, which the row
// comparisons of the other tests leave out.
TEST(FastqLinterTest, DiagnosticTexts) {
  struct TextCase {
    std::string_view name;
    std::string input;
    Severity severity;
    bool auto_fixable;
    std::string_view message;
    std::string_view help;
    // The offending line as it is quoted in the diagnostic. It is nullopt for FQ006, GLB001 and
    // GLB003, which are expected to quote no line.
    std::optional<std::string> content;
  };
  // The name of a case doubles as the rule code its first diagnostic must have.
  const TextCase cases[] = {
      {"FQ001", ">r1\nACGT\n+\nIIII\n", Severity::Error, false,
       "FASTQ record line 1 must begin with '@'",
       "Ensure 4-line FASTQ block alignment is preserved", ">r1"},
      {"FQ002", "@r1\nACGT\n=\nIIII\n", Severity::Error, false,
       "FASTQ record line 3 must begin with '+'", "Ensure line 3 starts with '+'", "="},
      {"FQ003", "@r1\nACGT\n+\nIII\n", Severity::Error, false,
       "Sequence and quality string length mismatch: sequence has 4 bases (line 2), quality has 3 "
       "chars",
       "Sequence length and quality string length must match exactly", "III"},
      {"FQ004", "@r1\nAC\xc3\xa9T\n+\nIIIII\n", Severity::Error, false,
       "Invalid nucleotide character '\xc3\xa9' in sequence",
       "Expected IUPAC nucleotide bases (A, C, G, T, N)", "AC\xc3\xa9T"},
      {"FQ005", "@r1\nACGT\n+\nI II\n", Severity::Warning, false,
       "Quality score byte ASCII 32 is outside standard Phred+33 range [33, 126]",
       "Verify whether FASTQ encoding is Sanger Phred+33 or legacy Solexa/Illumina 1.3+", "I II"},
      {"FQ006", "@r1\nACGT\n", Severity::Error, true,
       "Truncated FASTQ file: final record is incomplete (stopped on line 2 of 4-line block)",
       "Run `seqvet fix <file>` to drop the incomplete trailing record", std::nullopt},
      {"GLB001", "@r1\r\nACGT\r\n+\r\nIIII\r\n", Severity::Warning, true,
       "Windows CRLF (\\r\\n) line endings detected",
       "Run `seqvet fix <file>` to convert CRLF to Unix line endings", std::nullopt},
      {"GLB003", "@r1\nAC\xffT\n+\nIIII\n", Severity::Error, false,
       "Invalid non-UTF-8 character in FASTQ file", "Ensure file is valid ASCII / UTF-8 text",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FileReport report = lint_bytes(FileFormat::Fastq, c.input);
    // An assertion that ends the test, because front() on an empty list is undefined.
    ASSERT_FALSE(report.diagnostics.empty());
    const Diagnostic& d = report.diagnostics.front();
    EXPECT_EQ(d.code(), c.name);
    EXPECT_EQ(d.severity, c.severity);
    EXPECT_EQ(d.auto_fixable(), c.auto_fixable);
    EXPECT_EQ(d.message, c.message);
    EXPECT_EQ(d.help, c.help);
    EXPECT_EQ(d.line_content, c.content);
    EXPECT_EQ(d.file_path, report.path);
  }
}

// Covers line endings, undecodable lines and the error limit, which decide which lines reach the
// record checks and when reading ends.
TEST(FastqLinterTest, SharedLineLoop) {
  const LintCase cases[] = {
      {"empty_file", "", {}, 0},
      {"crlf_reported_once", "@r1\r\nACGT\r\n+\r\nIIII\r\n", {{"GLB001", 1, 4}}, 4},
      {"crlf_first_on_line_two", "@r1\nACGT\r\n+\r\nIIII\n", {{"GLB001", 2, 5}}, 4},
      // CR CR LF is one CR LF line; all three bytes are stripped before the checks.
      {"cr_cr_lf", "@r1\nACGT\r\r\n+\nIIII\n", {{"GLB001", 2, 6}}, 4},
      {"lone_cr_at_end", "@r1\nACGT\n+\nIIII\r", {}, 4},
      {"no_final_lf", "@r1\nACGT\n+\nIII", {{"FQ003", 4, 1}}, 4},
      // The undecodable line does not take a record position: the next line is the sequence.
      {"invalid_utf8_keeps_block_position",
       "@r1\n\xff\nACGT\n+\nIIII\n",
       {{"GLB003", 2, std::nullopt}},
       5},
      // A stop at the limit is not the end of the file: no record is called truncated.
      {"limit_reached_on_sequence",
       "@r1\nAC-T\n+\nIIII\n" + std::string(kRecord),
       {{"FQ004", 2, 3}},
       2,
       1},
      {"limit_reached_on_header", ">r1\nACGT\n+\nIIII\n", {{"FQ001", 1, 1}}, 1, 1},
      // An undecodable line is followed by the limit test like a record line (issue 18).
      {"limit_reached_on_undecodable_line",
       "@r1\n\xff\nACGT\n+\nIIII\n",
       {{"GLB003", 2, std::nullopt}},
       2,
       1},
      // Skipped blank lines are not followed by the limit test; with a limit of 0 the first
      // record line stops reading.
      {"limit_zero", "\n" + std::string(kRecord), {}, 2, 0},
      // Warnings never count towards the limit.
      {"warnings_do_not_stop",
       "@r1\nA\n+\n \n@r2\nA\n+\n \n",
       {{"FQ005", 4, 1}, {"FQ005", 8, 1}},
       8,
       1},
  };
  for (const auto& c : cases) expect_case(c);
}

// gzip data cut before its trailer: the lines decoded before the failure are still checked.
TEST(FastqLinterTest, ReadFailureStopsAndReportsTruncation) {
  // One whole record and half of a second: six lines, so the end of the data falls inside a record
  // and FQ006 is due as well as the read failure.
  const std::string text = "@r1\nACGT\n+\nIIII\n@r2\nACGT\n";
  z_stream stream{};
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
  // own.
  ASSERT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // Ample room for 25 bytes of text, so a single deflate call with Z_FINISH can end the stream.
  std::string gzip(256, '\0');
  // The cast is needed where zlib declares next_in without const; deflate reads the input and does
  // not write to it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(gzip.data());
  stream.avail_out = static_cast<uInt>(gzip.size());
  ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  gzip.resize(stream.total_out - 8);  // drop CRC32 and ISIZE
  deflateEnd(&stream);

  const FileReport report = lint_bytes(FileFormat::Fastq, gzip);
  ASSERT_EQ(report.diagnostics.size(), 2u);
  const Diagnostic& failure = report.diagnostics[0];
  EXPECT_EQ(failure.code(), "GLB002");
  EXPECT_TRUE(failure.message.text().starts_with("Failed to read file: ")) << failure.message;
  // The failure belongs to the line that could not be read, one past the last line counted.
  EXPECT_EQ(failure.line_number, report.lines_scanned + 1);
  // The truncation comes second because it is found once reading has ended, and it points at the
  // last line that was read.
  EXPECT_EQ(report.diagnostics[1].code(), "FQ006");
  EXPECT_EQ(report.diagnostics[1].line_number, report.lines_scanned);
  EXPECT_EQ(report.errors, 2u);
}

}  // namespace
}  // namespace seqvet
