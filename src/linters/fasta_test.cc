#include "linters/fasta.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "linters/lint_test_util.h"

namespace seqvet {
namespace {

using testing::lint_bytes;
using testing::Row;
using testing::rows;

using testing::LintCase;

void expect_case(const LintCase& c) { testing::expect_lint_case(FileFormat::Fasta, c); }

TEST(FastaLinterTest, HeadersAndRecords) {
  const LintCase cases[] = {
      {"two_records_clean", ">seq1 human chromosome\nACGT\nACGT\n>seq2\nNNNN\n", {}, 5},
      {"sequence_on_line_one", "ACGT\n>s1\nA\n", {{"FA001", 1, 1}}, 3},
      {"sequence_on_line_one_also_checked", "AC1T\n", {{"FA001", 1, 1}, {"FA006", 1, 3}}, 1},
      // FA001 looks at line 1 only; an index needs the header all the same (FA009).
      {"blank_then_sequence_no_header_check", "\nACGT\n", {{"FA009", 2, 1}}, 2},
      {"header_alone", ">\nACGT\n", {{"FA002", 1, 1}}, 2},
      {"header_only_blanks", "> \t \nACGT\n", {{"FA002", 1, 1}}, 2},
      {"empty_identifier_record_empty", ">\n>s1\nA\n", {{"FA002", 1, 1}, {"FA004", 1, 1}}, 3},
      {"duplicate_identifier", ">id1 description\nA\n>id1 other\nA\n", {{"FA003", 3, 2}}, 4},
      {"identifiers_case_sensitive", ">ID1\nA\n>id1\nA\n", {}, 4},
      // Leading blanks are skipped; the column stays the one after '>'.
      {"duplicate_after_leading_blanks", ">id1\nA\n>  id1\nA\n", {{"FA003", 3, 2}}, 4},
      {"unicode_white_space_splits_identifier",
       ">\xc2\xa0id1\xe3\x80\x80x\nA\n>id1\nA\n",
       {{"FA003", 3, 2}},
       4},
      {"non_ascii_identifier_kept_whole",
       ">\xc3\xa9t\xc3\xa9\nA\n>\xc3\xa9t\xc3\xa9 x\nA\n",
       {{"FA003", 3, 2}},
       4},
      {"consecutive_headers", ">a\n>b\n", {{"FA004", 1, 1}, {"FA004", 2, 1}}, 2},
      {"header_then_blanks_to_end", ">a\nACGT\n>b\n\n\n", {{"FA004", 3, 1}}, 5},
      // Blank lines are no sequence; inside one they keep the file from being indexed.
      {"blank_lines_inside_sequence", ">a\nAC\n\nGT\n", {{"FA008", 4, 1}}, 4},
      {"blank_lines_between_records", ">a\nAC\n\n>b\nGT\n\n", {}, 6},
      {"line_length_grows", ">a\nACGT\nACGTA\n", {{"FA007", 3, 1}}, 3},
      {"short_line_before_the_last", ">a\nACGT\nAC\nACGT\nA\n", {{"FA007", 4, 1}}, 5},
      {"short_last_line_and_records_of_other_widths", ">a\nACGT\nAC\n>b\nAC\nA\n", {}, 6},
      // Blanks and bad characters still count as sequence bytes.
      {"record_of_blank_separated_bases", ">a\nN N\n", {{"FA005", 2, 1}, {"FA006", 2, 2}}, 2},
      {"sequence_before_header_never_empty_record",
       "ACGT\n>a\n",
       {{"FA001", 1, 1}, {"FA004", 2, 1}},
       2},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(FastaLinterTest, SequenceLines) {
  struct SequenceCase {
    std::string_view line;
    std::vector<Row> expected;
  };
  const SequenceCase cases[] = {
      {"MKV*", {}},
      {"acgt-n", {}},
      {"ACGT.N", {}},
      {"XBZJ", {}},
      {"ACGT1", {{"FA006", 2, 5}}},
      {"ACGT NNNN", {{"FA005", 2, 1}, {"FA006", 2, 5}}},
      {"ACGT\tNNNN", {{"FA005", 2, 1}, {"FA006", 2, 5}}},
      // An earlier invalid character is the one reported, the blank still gives FA005.
      {"A1 C", {{"FA005", 2, 1}, {"FA006", 2, 2}}},
      {"AC\xc3\xa9T", {{"FA006", 2, 3}}},
      {";comment", {{"FA006", 2, 1}}},
      {"AC\x0bGT", {{"FA006", 2, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const FileReport report = lint_bytes(FileFormat::Fasta, ">s1\n" + std::string(c.line) + "\n");
    EXPECT_EQ(rows(report), c.expected);
  }
}

// Sequence lines are judged by their leading run of letters, found while the line's end is
// looked for; a line that runs past the 128 KiB read buffer is judged whole, wherever the buffer
// ends within it.
TEST(FastaLinterTest, SequenceLinesAcrossTheReadBuffer) {
  constexpr std::size_t kBuffer = 128 * 1024;
  struct BufferCase {
    std::string name;
    std::size_t line_start;  // byte offset of the sequence line in the file
    std::string line;
    std::vector<Row> expected;  // on line `line_number`, filled in below
  };
  const std::string longest(200000, 'A');
  const BufferCase cases[] = {
      {"long_clean", 4, longest, {}},
      {"long_bad_past_the_buffer",
       4,
       longest.substr(0, 150000) + "1" + longest,
       {{"FA006", 0, 150001}}},
      {"long_blank_past_the_buffer",
       4,
       longest.substr(0, 140000) + " A",
       {{"FA005", 0, 1}, {"FA006", 0, 140001}}},
      {"bad_just_past_the_buffer", kBuffer - 10, "ACGTACGTACGT1A", {{"FA006", 0, 13}}},
      {"bad_just_before_the_buffer_end", kBuffer - 10, "ACGTAC1TACGTA", {{"FA006", 0, 7}}},
      {"letters_end_at_the_buffer_end", kBuffer - 10, "ACGTACGTA", {}},
      {"lf_first_in_the_next_buffer", kBuffer - 10, "ACGTACGTAC", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A header, then filler lines of 60 letters and a header of the length that makes the
    // line start at `line_start`, so that the line is the first of its record.
    std::string text = ">s1\n";
    std::uint64_t line_number = 2;
    while (c.line_start - text.size() > 61) {
      text += std::string(60, 'C') + "\n";
      ++line_number;
    }
    if (c.line_start > text.size()) {
      ASSERT_GE(c.line_start - text.size(), 3u);
      const std::size_t padding = c.line_start - text.size() - 2;
      text += '>';
      text.append(padding, 'p');
      text += '\n';
      ++line_number;
    }
    ASSERT_EQ(text.size(), c.line_start);
    text += c.line + "\n>s2\nA\n";
    std::vector<Row> expected = c.expected;
    for (Row& row : expected) row.line = line_number;
    EXPECT_EQ(rows(lint_bytes(FileFormat::Fasta, text)), expected);
  }
}

TEST(FastaLinterTest, DiagnosticTexts) {
  struct TextCase {
    std::string_view name;
    std::string code;
    std::string input;
    Severity severity;
    bool auto_fixable;
    std::string_view message;
    std::string_view help;
    std::optional<std::string> content;
  };
  const TextCase cases[] = {
      {"FA001", "FA001", "ACGT\n", Severity::Error, false,
       "FASTA file must begin with a header starting with '>'",
       "Add a '>header_id' line before the sequence", "ACGT"},
      {"FA002", "FA002", "> \nA\n", Severity::Warning, false,
       "FASTA header '>' has empty identifier",
       "Provide a non-empty sequence identifier following '>'", "> "},
      {"FA003", "FA003", ">id1 a\nA\n>id1 b\nA\n", Severity::Warning, false,
       "Duplicate sequence identifier 'id1'",
       "Ensure all sequence identifiers in a FASTA file are unique", ">id1 b"},
      {"FA004_empty_record", "FA004", ">id1 a\n>id2\nA\n", Severity::Warning, false,
       "Empty sequence for header 'id1'", "Ensure sequence records are not empty", std::nullopt},
      {"FA004_empty_at_end", "FA004", ">id1\nA\n>id2 desc\n", Severity::Warning, false,
       "Empty sequence at end of file for header 'id2'", "Ensure sequence records are not empty",
       std::nullopt},
      {"FA004_empty_identifier", "FA004", ">\n", Severity::Warning, false,
       "Empty sequence at end of file for header ''", "Ensure sequence records are not empty",
       std::nullopt},
      {"FA005", "FA005", ">s\nAC GT\n", Severity::Warning, true,
       "Sequence line contains internal whitespace or tab",
       "Run `seqvet fix --clean-fasta` to strip spaces and format sequence lines", "AC GT"},
      {"FA006", "FA006", ">s\nAC\xc3\xa9T\n", Severity::Error, false,
       "Invalid sequence character '\xc3\xa9' (expected alphabetic/IUPAC, '*', or '-')",
       "Remove invalid non-alphabetic characters from sequence", "AC\xc3\xa9T"},
      {"GLB001", "GLB001", ">s\r\nACGT\r\n", Severity::Warning, true,
       "Windows CRLF (\\r\\n) line endings detected",
       "Run `seqvet fix <file>` to convert CRLF to Unix (\\n) line endings", std::nullopt},
      {"GLB003", "GLB003", ">s\nAC\xffT\n", Severity::Error, false,
       "Invalid non-UTF-8 character in file", "Ensure file is valid ASCII / UTF-8 text",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FileReport report = lint_bytes(FileFormat::Fasta, c.input);
    const Diagnostic* found = nullptr;
    for (const auto& d : report.diagnostics) {
      if (d.code() == c.code) found = &d;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->severity, c.severity);
    EXPECT_EQ(found->auto_fixable(), c.auto_fixable);
    EXPECT_EQ(found->message, c.message);
    EXPECT_EQ(found->help, c.help);
    EXPECT_EQ(found->line_content, c.content);
    EXPECT_EQ(found->file_path, report.path);
  }
}

TEST(FastaLinterTest, SharedLineLoop) {
  const LintCase cases[] = {
      {"empty_file", "", {{"FA009", 1, std::nullopt}}, 0},
      {"crlf_reported_once", ">s1\r\nACGT\r\nACGT\r\n", {{"GLB001", 1, 4}}, 3},
      {"crlf_first_on_line_two", ">s1\nACGT\r\n", {{"GLB001", 2, 5}}, 2},
      {"cr_cr_lf", ">s1\nACGT\r\r\n", {{"GLB001", 2, 6}}, 2},
      {"no_final_lf", ">s1\nAC1", {{"FA006", 2, 3}}, 2},
      {"invalid_utf8_line_only",
       ">s1\nA\xff\nAC1\n",
       {{"GLB003", 2, std::nullopt}, {"FA006", 3, 3}},
       3},
      // An undecodable first line is never tested for the leading header.
      {"invalid_utf8_first_line",
       "\xff\nACGT\n",
       {{"GLB003", 1, std::nullopt}, {"FA009", 2, 1}},
       2},
      // A record made only of undecodable lines counts as empty.
      {"invalid_utf8_record_is_empty",
       ">s1\n\xff\n",
       {{"GLB003", 2, std::nullopt}, {"FA004", 1, 1}},
       2},
      {"limit_one_two_errors_on_line", "1\n>s1\nAC1\n", {{"FA001", 1, 1}, {"FA006", 1, 1}}, 1, 1},
      // Stopped right after a header: the rest is unread, so its record is not called empty.
      {"limit_zero_after_header", ">s1\nACGT\n", {}, 1, 0},
      {"limit_skips_blank_lines", "\n\n>s1\nACGT\n", {}, 3, 0},
      {"warnings_do_not_stop",
       ">a\n>a\n>a\nA\n",
       {{"FA004", 1, 1}, {"FA003", 2, 2}, {"FA004", 2, 1}, {"FA003", 3, 2}},
       4,
       1},
  };
  for (const auto& c : cases) expect_case(c);
}

}  // namespace
}  // namespace seqvet
