/*
 * Pins the text report byte for byte: the layout of a diagnostic block, its escaping and colours,
 * the summary line, and the result of a failed write. Most tests call the formatting functions
 * with explicit switches, so they do not depend on the terminal or environment. A shared helper
 * fills in rule, message and path, and the tests override single fields where they need another
 * value.
 */
#include "output/text_report.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace seqvet {
namespace {

// Rule, severity, message and path are fixed, so a block changes only with the four arguments:
// line, column, content and help. The last three may be missing, and each missing one removes its
// part of the block.
Diagnostic make_diagnostic(std::uint64_t line, std::optional<std::uint64_t> col,
                           std::optional<std::string_view> content,
                           std::optional<std::string_view> help) {
  Diagnostic d;
  d.rule = rule("VCF003");
  d.severity = Severity::Error;
  d.message = "message text";
  d.file_path = "calls.vcf";
  d.line_number = line;
  d.col_number = col;
  d.line_content = content;
  d.help = help;
  return d;
}

// The expected text is the whole block, including the empty line that ends it.
struct BlockCase {
  const char* name;
  Diagnostic diagnostic;
  std::string_view expected;
};

TEST(TextReportTest, BlockLayoutWithoutColor) {
  const BlockCase cases[] = {
      {"three digit line, full block", make_diagnostic(120, 5, "line content", "help text"),
       "error[VCF003]: message text\n"
       "  --> calls.vcf:120:5\n"
       "      |\n"
       "  120 | line content\n"
       "      |     ^^^^\n"
       "      |\n"
       "  = help: help text\n"
       "\n"},
      {"one digit line: numbered bar stands two columns left",
       make_diagnostic(5, 3, "ACGT", "fix it"),
       "error[VCF003]: message text\n"
       "  --> calls.vcf:5:3\n"
       "      |\n"
       "  5 | ACGT\n"
       "      |   ^^^^\n"
       "      |\n"
       "  = help: fix it\n"
       "\n"},
      {"five digit line widens the gutter", make_diagnostic(12345, 2, "A\tB", std::nullopt),
       "error[VCF003]: message text\n"
       "  --> calls.vcf:12345:2\n"
       "        |\n"
       "  12345 | A\tB\n"
       "        |  ^^^^\n"
       "        |\n"
       "\n"},
      {"column 1 puts carets right after the bar", make_diagnostic(12, 1, "x", std::nullopt),
       "error[VCF003]: message text\n"
       "  --> calls.vcf:12:1\n"
       "      |\n"
       "  12 | x\n"
       "      | ^^^^\n"
       "      |\n"
       "\n"},
      {"column 0 is drawn like column 1", make_diagnostic(12, 0, "x", std::nullopt),
       "error[VCF003]: message text\n"
       "  --> calls.vcf:12:0\n"
       "      |\n"
       "  12 | x\n"
       "      | ^^^^\n"
       "      |\n"
       "\n"},
      {"content without column has no caret line",
       make_diagnostic(7, std::nullopt, "chr1 100", "help text"),
       "error[VCF003]: message text\n"
       "  --> calls.vcf:7\n"
       "      |\n"
       "  7 | chr1 100\n"
       "      |\n"
       "  = help: help text\n"
       "\n"},
      {"column without content shows only in the location",
       make_diagnostic(1, 21, std::nullopt, "convert"),
       "error[VCF003]: message text\n"
       "  --> calls.vcf:1:21\n"
       "  = help: convert\n"
       "\n"},
      {"neither content nor help: three lines",
       make_diagnostic(0, std::nullopt, std::nullopt, std::nullopt),
       "error[VCF003]: message text\n"
       "  --> calls.vcf:0\n"
       "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Escaping is left at its default, off, so the tab in one of the contents is expected
    // unchanged.
    EXPECT_EQ(text_diagnostic(c.diagnostic, false), c.expected);
  }
}

TEST(TextReportTest, WarningAndInvalidPathBytes) {
  Diagnostic d = make_diagnostic(3, std::nullopt, std::nullopt, std::nullopt);
  d.severity = Severity::Warning;
  d.rule = rule("GLB004");
  d.file_path = "data/bad\xFFname.txt";
  // The byte 0xFF cannot occur in UTF-8 and is shown as U+FFFD, the bytes EF BF BD. This happens
  // although escaping is off here, so it is independent of that switch.
  EXPECT_EQ(text_diagnostic(d, false),
            "warning[GLB004]: message text\n"
            "  --> data/bad\xEF\xBF\xBDname.txt:3\n"
            "\n");
}

// Issue 18: on a terminal, control characters from the file or its name are shown escaped; off
// it, the bytes are written as they are.
TEST(TextReportTest, ControlsEscapedForATerminal) {
  // The literal is split after "\x07" because a hex escape takes in all hex digits that follow,
  // and the "c" would become part of it. The bytes C2 9B encode U+009B, a control character
  // outside ASCII.
  Diagnostic d = make_diagnostic(2, 3,
                                 "a\tb\x1b]8;;http://x\x07"
                                 "c\xC2\x9B",
                                 "help text");
  d.message = "Invalid strand '\x1b[2J'";
  d.file_path = "dir/\x1b]0;title\x07.bed";
  EXPECT_EQ(text_diagnostic(d, false, true),
            "error[VCF003]: Invalid strand '\\x1b[2J'\n"
            "  --> dir/\\x1b]0;title\\x07.bed:2:3\n"
            "      |\n"
            "  2 | a\tb\\x1b]8;;http://x\\x07c\\u{9b}\n"
            "      |   ^^^^\n"
            "      |\n"
            "  = help: help text\n"
            "\n");
  // The same diagnostic with escaping off must contain the original bytes in all three places:
  // message, path and line content.
  const std::string raw = text_diagnostic(d, false, false);
  EXPECT_NE(raw.find("Invalid strand '\x1b[2J'\n"), std::string::npos);
  EXPECT_NE(raw.find("  --> dir/\x1b]0;title\x07.bed:2:3\n"), std::string::npos);
  EXPECT_NE(raw.find("  2 | a\tb\x1b]8;;http://x\x07"
                     "c\xC2\x9B\n"),
            std::string::npos);
  // With colour, the escaped message is styled as a whole.
  EXPECT_TRUE(text_diagnostic(d, true, true)
                  .starts_with("\x1b[1;31merror\x1b[0m\x1b[1;31m[VCF003]\x1b[0m: "
                               "\x1b[1mInvalid strand '\\x1b[2J'\x1b[0m\n"));
}

// Severity and bracketed code are painted separately, hence two sequences in a row in the header.
// The location and the line content carry no style, and the spaces before the carets stand outside
// their sequence.
TEST(TextReportTest, BlockStylesWithColor) {
  const Diagnostic d = make_diagnostic(12, 2, "ab", "help text");
  EXPECT_EQ(text_diagnostic(d, true),
            "\x1b[1;31merror\x1b[0m\x1b[1;31m[VCF003]\x1b[0m: \x1b[1mmessage text\x1b[0m\n"
            "  \x1b[1;34m-->\x1b[0m calls.vcf:12:2\n"
            "      \x1b[1;34m|\x1b[0m\n"
            "  \x1b[1;34m12\x1b[0m \x1b[1;34m|\x1b[0m ab\n"
            "      \x1b[1;34m|\x1b[0m  \x1b[1;31m^^^^\x1b[0m\n"
            "      \x1b[1;34m|\x1b[0m\n"
            "  \x1b[1;34m=\x1b[0m \x1b[36mhelp: help text\x1b[0m\n"
            "\n");

  // Both header parts take the colour of the severity, here yellow (33) instead of red (31).
  Diagnostic warning = make_diagnostic(1, std::nullopt, std::nullopt, std::nullopt);
  warning.severity = Severity::Warning;
  EXPECT_TRUE(text_diagnostic(warning, true)
                  .starts_with("\x1b[1;33mwarning\x1b[0m\x1b[1;33m[VCF003]\x1b[0m: "));
}

// Covers the two forms of the summary, singular and plural nouns, the rounding of the time to two
// decimals, and which parts are coloured.
TEST(TextReportTest, SummaryFormsAndPluralisation) {
  struct SummaryCase {
    const char* name;
    std::uint64_t files, errors, warnings;
    double seconds;
    bool color;
    std::string_view expected;
  };
  // A time of 0.0183 prints as 0.02 and 0.001 as 0.00. In the coloured cases a count above zero is
  // wrapped in its own sequence together with its noun.
  const SummaryCase cases[] = {
      {"clean, plural", 3, 0, 0, 0.0183, false,
       "✔ Success: Checked 3 files in 0.02s. All clean!\n"},
      {"clean, no files is plural", 0, 0, 0, 0.0, false,
       "✔ Success: Checked 0 files in 0.00s. All clean!\n"},
      {"clean, one file", 1, 0, 0, 1.5, false, "✔ Success: Checked 1 file in 1.50s. All clean!\n"},
      {"warnings only", 1, 0, 2, 0.001, false, "Checked 1 file: 0 errors, 2 warnings in 0.00s\n"},
      {"singular counts", 2, 1, 1, 12.345, false,
       "Checked 2 files: 1 error, 1 warning in 12.35s\n"},
      // 0.125 is exact in binary and rounds to even; 0.135 is stored just above its tie and 2.675
      // just below, so each rounds the way its stored value lies.
      {"exact tie", 2, 3, 0, 0.125, false, "Checked 2 files: 3 errors, 0 warnings in 0.12s\n"},
      {"stored above the tie", 2, 3, 0, 0.135, false,
       "Checked 2 files: 3 errors, 0 warnings in 0.14s\n"},
      {"stored below the tie", 2, 3, 0, 2.675, false,
       "Checked 2 files: 3 errors, 0 warnings in 2.67s\n"},
      {"clean with color", 3, 0, 0, 0.02, true,
       "\x1b[1;32m✔ Success:\x1b[0m Checked 3 files in 0.02s. All clean!\n"},
      {"zero count stays unstyled", 1, 0, 2, 0.0, true,
       "Checked 1 file: 0 errors, \x1b[1;33m2 warnings\x1b[0m in 0.00s\n"},
      {"error count styled", 1, 1, 0, 0.0, true,
       "Checked 1 file: \x1b[1;31m1 error\x1b[0m, 0 warnings in 0.00s\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The totals are set directly, without any file reports, because the summary text is made from
    // these four fields alone.
    CheckSummary summary;
    summary.files_checked = c.files;
    summary.total_errors = c.errors;
    summary.total_warnings = c.warnings;
    summary.elapsed_seconds = c.seconds;
    EXPECT_EQ(text_summary(summary, c.color), c.expected);
  }
}

// A stream opened only for reading refuses writes, which provokes the error without a full disk or
// a broken pipe.
TEST(TextReportTest, WritersReportFailedWrites) {
  std::FILE* read_only = std::fopen("/dev/null", "r");
  // ASSERT ends the test if the stream could not be opened, before the null pointer is used. The
  // checks after it are EXPECTs, so the stream is closed even when one fails.
  ASSERT_NE(read_only, nullptr);
  EXPECT_FALSE(write_text_diagnostic(read_only, make_diagnostic(1, 1, "x", "y")).has_value());
  EXPECT_FALSE(write_text_summary(read_only, CheckSummary{}).has_value());
  std::fclose(read_only);
}

}  // namespace
}  // namespace seqvet
