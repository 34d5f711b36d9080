/*
 * Pins down what the BED linter reports for small files held in strings: the rule code, line and
 * column of a finding, and in the text tests its severity, message and help too. Table tests pass
 * their cases through `expect_rows`, which compares positions only; tests of texts, counters or
 * the error limit call `lint` and read the report themselves. Both routes hand the BED format and
 * a `.bed` suffix to the shared test helpers. Each case is a file of its own, so state that
 * crosses records, such as the previous start, the naming style and the first column count, is
 * built up inside its string.
 */
#include "linters/bed.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linters/lint_test_util.h"

namespace seqvet {
namespace {

using testing::lint_bytes;
using testing::Row;
using testing::rows;

// The defaults, no requested contig style and a limit of 50 errors, are those of `CheckOptions`,
// so a test names only the option it is about.
FileReport lint(const std::string& bytes, std::optional<ChrStyle> style = std::nullopt,
                std::uint64_t max_errors = 50) {
  return testing::lint_bytes_with(FileFormat::Bed, bytes, style, max_errors, ".bed");
}

using RowCase = testing::StyleRowCase;

// A case without a style leaves the naming check to compare contigs with each other; with one,
// they are also held against that style.
void expect_rows(const std::vector<RowCase>& cases) {
  testing::expect_style_rows(FileFormat::Bed, ".bed", cases);
}

// The input mixes the skipped kinds: browser, track, comment and empty lines. The `#chrom` line
// has spaces and no tabs, which would be BED001 in a record.
TEST(BedLinterTest, SkippedLinesAreNeitherCheckedNorLimited) {
  const std::string input =
      "browser position chr1:1-100\n"
      "track name=x description=\"y z\"\n"
      "# comment\n"
      "\n"
      "#chrom start end\n"
      "chr1\t0\t10\tfirst\t0\t-\n"
      "chr1\t5\t20\tname\t0\t+\n";
  // A limit of 0 stops after the first record: the skipped lines before it are not tested.
  FileReport report = lint(input, std::nullopt, 0);
  EXPECT_TRUE(report.diagnostics.empty());
  // Skipped lines still count as scanned: five of them and the first record make 6.
  EXPECT_EQ(report.lines_scanned, 6u);
  report = lint(input);
  EXPECT_TRUE(report.diagnostics.empty());
  // The second record adds no finding: its start 5 is not below 0, and both records have six
  // columns.
  EXPECT_EQ(report.lines_scanned, 7u);
  EXPECT_EQ(report.format, FileFormat::Bed);
}

TEST(BedLinterTest, DelimiterAndColumnCount) {
  // Columns count from 1 and point at the first offending space: in `chr1\t100 200` the tab is
  // column 5 and the space column 9. Non-breaking spaces are reported at column 1 instead. Their
  // literal is cut in pieces because a `\x` escape takes in every hex digit after it, so `\xA0100`
  // would be one escape. A header word needs a space after it, so `track\tx\ty` is a record whose
  // start `x`, at column 7, is no integer.
  expect_rows({
      {"spaces", "chr1 100 200\n", {{"BED001", 1, 5}}},
      {"one tab and a space", "chr1\t100 200\n", {{"BED001", 1, 9}}},
      {"non-breaking spaces only",
       "chr1\xC2\xA0"
       "100\xC2\xA0"
       "200\n",
       {{"BED001", 1, 1}}},
      {"two pieces", "chr1\t100\n", {{"BED002", 1, 1}}},
      {"one piece", "chr1\n", {{"BED002", 1, 1}}},
      {"white space only", " \t \n", {{"BED002", 1, 1}}},
      {"track alone is a record", "track\n", {{"BED002", 1, 1}}},
      {"track and tab is a record", "track\tname=x\n", {{"BED002", 1, 1}}},
      {"browser without space is a record", "browser\tx\n", {{"BED002", 1, 1}}},
      {"track with two tabs is checked", "track\tx\ty\n", {{"BED003", 1, 7}}},
      {"spaces inside fields ignored", "chr1\t1\t2\tmy name\n", {}},
      {"empty fields kept", "\t\t\n", {{"BED003", 1, 2}}},
  });
}

TEST(BedLinterTest, CoordinatesAndOrder) {
  // A record gets one coordinate finding at most, placed at the start field even when the end is
  // at fault: column 6 after `chr1` and a tab. The overflow case is 2^63, one more than a signed
  // 64-bit integer holds. A negative start is reported before the interval is compared, so -1 to
  // -5 is BED004, while 5 to -3 is simply inverted. Sorting looks at starts alone, against the
  // last record with readable coordinates: after 500, `x` and 100, the 100 is still compared with
  // 500.
  expect_rows({
      {"empty interval", "chr1\t100\t100\n", {}},
      {"inverted", "chr1\t100\t50\n", {{"BED005", 1, 6}}},
      {"negative start", "chr1\t-1\t50\n", {{"BED004", 1, 6}}},
      {"negative start and end", "chr1\t-1\t-5\n", {{"BED004", 1, 6}}},
      {"negative end", "chr1\t5\t-3\n", {{"BED005", 1, 6}}},
      {"exponent", "chr1\t1e3\t2000\n", {{"BED003", 1, 6}}},
      {"leading space", "chr1\t 100\t200\n", {{"BED003", 1, 6}}},
      {"overflow", "chr1\t0\t9223372036854775808\n", {{"BED003", 1, 6}}},
      // A '+' reads as a number, but bedtools cannot read it.
      {"signs", "chr1\t+5\t+9\n", {{"BED010", 1, 6}}},
      {"unsorted", "chr1\t500\t600\nchr1\t100\t200\n", {{"BED008", 2, 6}}},
      {"only the previous contig is compared",
       "chr1\t500\t600\nchr2\t100\t200\nchr1\t100\t200\n",
       {}},
      {"decreasing end is fine", "chr1\t5\t600\nchr1\t5\t10\n", {}},
      {"bad record keeps the previous start",
       "chr1\t500\t600\nchr1\tx\t600\nchr1\t100\t200\n",
       {{"BED003", 2, 6}, {"BED008", 3, 6}}},
      {"unsorted record still becomes the previous one",
       "chr1\t500\t600\nchr1\t100\t200\nchr1\t200\t300\n",
       {{"BED008", 2, 6}}},
  });
}

TEST(BedLinterTest, Strand) {
  // A strand finding carries no column. The sixth field is checked whenever its tab is there, even
  // if it is empty, whereas a `*` in column five is left alone. The last case fixes the order
  // within one record: naming, coordinates, strand, then column count (6 against 3).
  expect_rows({
      {"valid strands", "1\t0\t1\tn\t0\t+\n1\t0\t1\tn\t0\t-\n1\t0\t1\tn\t0\t.\n", {}},
      {"star", "1\t0\t1\tn\t0\t*\n", {{"BED007", 1, std::nullopt}}},
      {"empty", "1\t0\t1\tn\t0\t\n", {{"BED007", 1, std::nullopt}}},
      {"doubled", "1\t0\t1\tn\t0\t++\tx\n", {{"BED007", 1, std::nullopt}}},
      {"five columns have no strand", "1\t0\t1\tn\t*\n", {}},
      {"all findings in order",
       "1\t0\t1\nchr1\tx\t1\tn\t0\tplus\n",
       {{"BED006", 2, 1}, {"BED003", 2, 6}, {"BED007", 2, std::nullopt}, {"BED009", 2, 1}}},
  });
}

TEST(BedLinterTest, NamingStyleLatch) {
  expect_rows({
      {"mixed once", "chr1\t0\t1\n1\t0\t1\nchr2\t0\t1\n3\t0\t1\n", {{"BED006", 2, 1}}},
      {"special names never mix", "1\t0\t1\nGL000192.1\t0\t1\n2\t0\t1\n", {}},
      {"mixed wins over expected",
       "1\t0\t1\nchr2\t0\t1\nchr3\t0\t1\n",
       {{"BED006", 2, 1}},
       ChrStyle::Ensembl},
      {"expected first blocks later mixed",
       "1\t0\t1\nchr1\t0\t1\n",
       {{"BED006", 1, 1}},
       ChrStyle::Ucsc},
      {"special name not exempt from expected",
       "chr1\t0\t1\nGL000192.1\t0\t1\nchr2\t0\t1\n",
       {{"BED006", 2, 1}},
       ChrStyle::Ucsc},
      {"checked even when coordinates are bad",
       "chr1\tx\t1\n1\tx\t1\n",
       {{"BED003", 1, 6}, {"BED006", 2, 1}, {"BED003", 2, 3}}},
      // Issue 12: empty chrom names are checked before any other name was.
      {"empty chroms then ucsc", "\t0\t1\n\t0\t1\nchr1\t0\t1\n", {{"BED006", 3, 1}}},
      {"empty first chrom expected ucsc", "\t0\t1\n", {{"BED006", 1, 1}}, ChrStyle::Ucsc},
  });
}

// Every text of every finding, checked field by field.
TEST(BedLinterTest, DiagnosticTexts) {
  struct Case {
    std::string name;
    std::string line;  // the whole file: one record without its LF
    std::optional<ChrStyle> style;
    std::string code;
    Severity severity;
    bool fixable;
    // Empty for a finding about the whole field that names no column, as the strand check does.
    std::optional<std::uint64_t> col;
    std::string message;
    std::string help;
  };
  // Each line is chosen to give exactly one finding. Messages about readable coordinates print the
  // parsed number, so `-05` appears as -5 and `0100` as 100, while BED003 quotes both fields as
  // written, with the leading space of ` 2000`. White space alone counts as 0 fields, not as one
  // blank field.
  const Case kCases[] = {
      {"delimiter", "chr1 100 200", std::nullopt, "BED001", Severity::Error, true, 5,
       "Inconsistent delimiter: spaces detected instead of tab ('\\t')",
       "Run `seqvet fix <file>` to convert spaces to tabs"},
      {"too few fields", "chr1\t100", std::nullopt, "BED002", Severity::Error, false, 1,
       "BED record has fewer than 3 required fields (chrom, start, end): found 2",
       "BED format requires at least 3 fields: chrom, chromStart, chromEnd"},
      {"no fields", "  ", std::nullopt, "BED002", Severity::Error, false, 1,
       "BED record has fewer than 3 required fields (chrom, start, end): found 0",
       "BED format requires at least 3 fields: chrom, chromStart, chromEnd"},
      {"expected ensembl", "chr1\t0\t1", ChrStyle::Ensembl, "BED006", Severity::Warning, true, 1,
       "Contig 'chr1' does not match requested Ensembl style",
       "Run `seqvet fix --chr-style ensembl <file>` to convert contig names"},
      {"expected ucsc", "1\t0\t1", ChrStyle::Ucsc, "BED006", Severity::Warning, true, 1,
       "Contig '1' does not match requested Ucsc style",
       "Run `seqvet fix --chr-style ucsc <file>` to convert contig names"},
      {"non-integer", "chr1\t1e3\t 2000", std::nullopt, "BED003", Severity::Error, false, 6,
       "Non-integer coordinates: start='1e3', end=' 2000'",
       "Coordinates in BED columns 2 and 3 must be non-negative integers"},
      {"negative start", "chrX\t-05\t9", std::nullopt, "BED004", Severity::Error, false, 6,
       "Negative chromStart coordinate '-5' (BED is 0-based, start must be >= 0)",
       "chromStart must be non-negative (>= 0)"},
      {"inverted", "chr10\t0100\t050", std::nullopt, "BED005", Severity::Error, false, 7,
       "Inverted interval: chromStart (100) > chromEnd (50)",
       "chromStart must be <= chromEnd in BED (0-based half-open [start, end); start == end is a "
       "valid zero-length insertion)"},
      {"strand", "chr1\t0\t1\tn\t0\tplus", std::nullopt, "BED007", Severity::Warning, false,
       std::nullopt, "Invalid strand 'plus' in column 6 (expected '+', '-', or '.')",
       "Strand must be '+' (positive), '-' (negative), or '.' (unstranded)"},
  };
  for (const auto& c : kCases) {
    // Names the case in a failure message, since all cases share the same assertions.
    SCOPED_TRACE(c.name);
    const FileReport report = lint(c.line + "\n", c.style);
    // Fatal, because the next line indexes the first finding; a failure here also ends the loop,
    // leaving later cases unchecked.
    ASSERT_EQ(report.diagnostics.size(), 1u);
    const Diagnostic& d = report.diagnostics[0];
    EXPECT_EQ(d.code(), c.code);
    EXPECT_EQ(d.severity, c.severity);
    EXPECT_EQ(d.auto_fixable(), c.fixable);
    EXPECT_EQ(d.line_number, 1u);
    EXPECT_EQ(d.col_number, c.col);
    // The LF added for the linter must not come back in the reported line.
    EXPECT_EQ(d.line_content, c.line);
    EXPECT_EQ(d.message, c.message);
    EXPECT_EQ(d.help, c.help);
    // With a single finding, one counter must be 1 and the other 0, which also catches a finding
    // counted under both severities.
    EXPECT_EQ(report.errors, c.severity == Severity::Error ? 1u : 0u);
    EXPECT_EQ(report.warnings, c.severity == Severity::Warning ? 1u : 0u);
  }
}

// Findings that need a previous record: the second record's finding is checked.
TEST(BedLinterTest, ColumnCountOfTheFile) {
  // Starts rise from record to record, so BED008 stays out of the expected rows. Nine tabs after
  // the sixth field make 15 fields, nine of them empty, and the three-column record after it must
  // still be seen as different.
  expect_rows({
      {"the same count", "chr1\t0\t1\tn\nchr1\t2\t3\tm\n", {}},
      {"trailing tabs add no column", "chr1\t0\t1\tn\nchr1\t2\t3\tm\t\n", {}},
      // Reported once, at the first record that differs.
      {"a count that changes", "chr1\t0\t1\nchr1\t2\t3\tm\nchr1\t4\t5\tm\t0\n", {{"BED009", 2, 1}}},
      {"beyond twelve columns",
       std::string("chr1\t0\t1\tn\t0\t+") + std::string(9, '\t') + "\nchr1\t2\t3\n",
       {{"BED009", 2, 1}}},
  });
  // The table above compares no texts, so the message is checked here: it names the record's own
  // count, 4, before the first record's, 3.
  const FileReport report = lint("chr1\t0\t1\nchr1\t2\t3\tm\n");
  EXPECT_EQ(report.diagnostics[0].message, "Record has 4 columns where the first record has 3");
}

TEST(BedLinterTest, DiagnosticTextsAcrossRecords) {
  struct Case {
    std::string name;
    std::string first;
    std::string second;  // the record with the finding
    std::string code;
    std::string message;
    std::string help;
  };
  // In each pair the first record is valid alone and only sets the state, a naming style or a
  // start of 500, that the second one breaks.
  const Case kCases[] = {
      {"mixed", "chr1\t0\t1", "1\t0\t1", "BED006",
       "Inconsistent chromosome naming: contig '1' mixes with previously seen contig styles",
       "Run `seqvet fix --chr-style ucsc <file>` (or --chr-style ensembl) to unify contigs"},
      {"unsorted", "chr1\t500\t600", "chr1\t100\t200", "BED008",
       "Unsorted BED records: chromStart 100 is smaller than previous start 500 on contig 'chr1'",
       "Run `seqvet fix --sort <file>` to coordinate-sort the BED file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const FileReport report = lint(c.first + "\n" + c.second + "\n");
    // One finding in all also shows that the first record was not reported.
    ASSERT_EQ(report.diagnostics.size(), 1u);
    const Diagnostic& d = report.diagnostics[0];
    EXPECT_EQ(d.code(), c.code);
    EXPECT_EQ(d.severity, Severity::Warning);
    EXPECT_TRUE(d.auto_fixable());
    // The finding belongs to the later record, not to the one it is compared with.
    EXPECT_EQ(d.line_number, 2u);
    EXPECT_EQ(d.line_content, c.second);
    EXPECT_EQ(d.message, c.message);
    EXPECT_EQ(d.help, c.help);
  }
}

TEST(BedLinterTest, ErrorLimit) {
  // The first record with an error stops reading at a limit of 1; the comment before it is not
  // tested.
  FileReport report = lint("# header\nchr1\t1\nchr1\t5\t1\nchr1\t1\n", std::nullopt, 1);
  EXPECT_EQ(rows(report), (std::vector<Row>{{"BED002", 2, 1}}));
  EXPECT_EQ(report.lines_scanned, 2u);

  // Warnings never count towards the limit.
  report = lint("chr1\t0\t1\t.\t0\t*\nchr1\t0\t1\t.\t0\t*\nchr1\tx\t1\t.\t0\t+\nchr1\ty\t1\n",
                std::nullopt, 1);
  EXPECT_EQ(rows(report),
            (std::vector<Row>{
                {"BED007", 1, std::nullopt}, {"BED007", 2, std::nullopt}, {"BED003", 3, 6}}));
  EXPECT_EQ(report.lines_scanned, 3u);

  // An undecodable line is followed by the test like a record (issue 18).
  report = lint("\xFF\n\xFF\nchr1\t0\t1\nchr1\tx\t1\n", std::nullopt, 1);
  EXPECT_EQ(rows(report), (std::vector<Row>{{"GLB003", 1, std::nullopt}}));
  EXPECT_EQ(report.errors, 1u);
  EXPECT_EQ(report.lines_scanned, 1u);
}

}  // namespace
}  // namespace seqvet
