#include "linters/vcf.h"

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

// Each of these two constants is one whole line with its newline, so a test can leave one out,
// repeat it or put something between them, and the line numbers in the expected rows can be
// counted straight from the pieces.
constexpr std::string_view kFileformat = "##fileformat=VCFv4.2\n";
// Only the eight mandatory columns: with no FORMAT or sample columns, the records below need no
// genotypes.
constexpr std::string_view kColumns = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";

// A well-formed declaration and column header (lines 1 and 2) followed by `body`.
std::string vcf(std::string_view body) {
  // The views are copied into strings first because two string views cannot be joined with +.
  return std::string(kFileformat) + std::string(kColumns) + std::string(body);
}

// One eight-column record line.
std::string rec(std::string_view chrom, std::string_view pos, std::string_view ref = "A") {
  // The fixed columns hold values that need no declaration (FILTER PASS, INFO '.'), so a finding
  // can only come from CHROM, POS or REF. POS starts one byte after the tab that ends CHROM:
  // column 6 after chr1, 7 after chr10 and 3 after 1, which is where the VCF003 and VCF004 columns
  // below come from.
  return std::string(chrom) + "\t" + std::string(pos) + "\t.\t" + std::string(ref) +
         "\tG\t50\tPASS\t.\n";
}

FileReport lint(const std::string& bytes, std::optional<ChrStyle> style = std::nullopt,
                std::uint64_t max_errors = 50) {
  // The default limit of 50 is far above the number of errors in the inputs that rely on it, so
  // reading stops early only where a test passes its own limit.
  return testing::lint_bytes_with(FileFormat::Vcf, bytes, style, max_errors, ".vcf");
}

using RowCase = testing::StyleRowCase;

void expect_rows(const std::vector<RowCase>& cases) {
  // A case holds a name, the bytes of the file, the expected rows and, where given, the requested
  // chromosome style. A row is a code, a line and a column, with nullopt for a finding that has no
  // column.
  testing::expect_style_rows(FileFormat::Vcf, ".vcf", cases);
}

TEST(VcfLinterTest, CleanFileHasNoFindings) {
  // Gathers input that must pass: two records at the same position (positions may repeat but not
  // decrease), a POS with a plus sign, REF in lower case, a new contig that starts below the last
  // position of the one before, and a special name beside chr names. The 7 lines scanned are two
  // header lines and five records.
  const FileReport report =
      lint(vcf(rec("chr1", "100") + rec("chr1", "100") + rec("chr1", "+200", "acgtn") +
               rec("chr2", "5", "ACGTN") + rec("chrUn_gl000220", "1")));
  EXPECT_TRUE(report.diagnostics.empty());
  EXPECT_EQ(report.lines_scanned, 7u);
  EXPECT_EQ(report.format, FileFormat::Vcf);
}

TEST(VcfLinterTest, HeaderAndLineClassification) {
  // Clean in itself, so a row on this record can only come from the lines around it.
  const std::string record = rec("chr1", "1");
  expect_rows({
      {"bare declaration counts", "##fileformat=VCF\n" + std::string(kColumns) + record, {}},
      {"declaration on line 2",
       "##source=x\n" + std::string(kFileformat) + std::string(kColumns) + record,
       {{"VCF023", 1, 1}, {"VCF007", 1, 1}}},
      {"one hash is a comment, not a declaration",
       "#fileformat=VCFv4.2\n" + std::string(kColumns) + record,
       {{"VCF023", 1, 1}, {"VCF024", 1, 1}, {"VCF007", 1, 1}}},
      {"every header line without declaration",
       std::string(kColumns) + std::string(kColumns) + record,
       {{"VCF023", 1, 1}, {"VCF007", 1, 1}, {"VCF024", 2, 1}, {"VCF007", 1, 1}}},
      {"empty file", "", {{"VCF002", 1, 1}}},
      {"no column header",
       std::string(kFileformat) + "#CHRO\n" + record,
       {{"VCF024", 2, 1}, {"VCF024", 3, 1}, {"VCF002", 1, 1}}},
      {"header delimited by spaces",
       std::string(kFileformat) + "#CHROM POS ID REF ALT QUAL FILTER INFO\n" + record,
       {{"VCF001", 2, 7}}},
      {"header of five space-separated columns",
       std::string(kFileformat) + "#CHROM POS ID REF ALT\n" + record,
       {{"VCF002", 2, 1}}},
      {"missing declaration then malformed header",
       "#CHROM\tPOS\n" + record,
       {{"VCF023", 1, 1}, {"VCF007", 1, 1}, {"VCF002", 1, 1}}},
      {"blank lines before header ignored, after reported",
       std::string(kFileformat) + "\n" + std::string(kColumns) + "\n" + record + "\n",
       {{"VCF009", 4, std::nullopt}, {"VCF009", 6, std::nullopt}}},
      {"record before header is checked",
       std::string(kFileformat) + rec("chr1", "0") + std::string(kColumns),
       {{"VCF024", 2, 1}, {"VCF003", 2, 6}}},
      {"single character line is a record", vcf("A\n"), {{"VCF008", 3, 1}}},
      {"lone hash is a comment, out of place after the header", vcf("#\n"), {{"VCF024", 3, 1}}},
      {"crlf reported once and stripped",
       "##fileformat=VCFv4.2\r\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\r\nchr1\t1\t."
       "\tA\tG\t."
       "\t.\t.\r\n",
       {{"GLB001", 1, 21}}},
      {"invalid utf-8 line only gets GLB003",
       vcf("chr1\t\xFF\n" + record),
       {{"GLB003", 3, std::nullopt}}},
  });
}

// A line split by spaces into enough columns is reported for its delimiter alone, not for missing
// fields, while "chr1 100 x" has only three pieces and gets VCF008. When the separators are
// no-break spaces the finding points to column 1 instead of to the first separator. Seven tabs
// make eight fields even if the last one is empty.
TEST(VcfLinterTest, RecordChecks) {
  // Order is judged against the previous usable position, not the highest so far: after 100 and
  // 50, a 60 is in order. A POS that is no integer leaves the remembered position and contig
  // alone, so in 100, x, 1 the last is still reported. A POS of 0 does replace them, so 100, 0, 50
  // gives only the VCF003. A contig that comes back is reported at the first record of its new
  // run. VCF006 columns count from the start of REF, not of the line: the R in "ACR" is column 3.
  expect_rows({
      {"spaces instead of tabs", vcf("chr1 100 . A G 50 PASS .\n"), {{"VCF001", 3, 5}}},
      {"other white space only",
       vcf("chr1\xC2\xA0"
           "1\xC2\xA0.\xC2\xA0"
           "A\xC2\xA0G\xC2\xA0."
           "\xC2\xA0.\xC2\xA0.\n"),
       {{"VCF001", 3, 1}}},
      {"too few fields", vcf("chr1 100 x\n"), {{"VCF008", 3, 1}}},
      {"seven tabs is enough", vcf("chr1\t1\t.\tA\tG\t.\t.\t\n"), {}},
      {"unsorted position then back in order",
       vcf(rec("chr1", "100") + rec("chr1", "50") + rec("chr1", "60")),
       {{"VCF004", 4, 6}}},
      {"contig reappears once",
       vcf(rec("chr1", "1") + rec("chr2", "1") + rec("chr1", "5") + rec("chr1", "6")),
       {{"VCF004", 5, 6}}},
      {"bad position keeps the previous one",
       vcf(rec("chr1", "100") + rec("chr1", "x") + rec("chr1", "1")),
       {{"VCF003", 4, 6}, {"VCF004", 5, 6}}},
      {"bad position does not start a contig run",
       vcf(rec("chr1", "1") + rec("chr2", "x") + rec("chr1", "2") + rec("chr2", "3")),
       {{"VCF003", 4, 6}}},
      {"zero position is kept for ordering",
       vcf(rec("chr1", "100") + rec("chr1", "0") + rec("chr1", "50")),
       {{"VCF003", 4, 6}}},
      {"zero position starts a contig run",
       vcf(rec("chr1", "1") + rec("chr2", "0") + rec("chr1", "2") + rec("chr2", "3")),
       {{"VCF003", 4, 6}, {"VCF004", 5, 6}, {"VCF004", 6, 6}}},
      {"ref invalid base", vcf(rec("1", "1", "ACR")), {{"VCF006", 3, 3}}},
      {"ref reports only the first bad base",
       vcf(rec("1", "1", "AC-G") + rec("1", "2", "N*")),
       {{"VCF006", 3, 3}, {"VCF006", 4, 2}}},
      {"ref empty", vcf("1\t1\t.\t\tG\t.\t.\t.\n"), {{"VCF006", 3, std::nullopt}}},
      {"ref multibyte character", vcf(rec("1", "1", "A\xC3\x89")), {{"VCF006", 3, 2}}},
      {"all record findings in order",
       vcf(rec("1", "5") + rec("chr1", "0", "X")),
       {{"VCF005", 4, 1}, {"VCF003", 4, 6}, {"VCF006", 4, 1}}},
  });
}

TEST(VcfLinterTest, PositionValues) {
  struct Case {
    std::string_view pos;
    std::optional<std::string_view> message;  // nullopt: valid
  };
  constexpr std::string_view kZero =
      "Invalid coordinate: POS is 0 (VCF is 1-based, coordinates must be >= 1)";
  // 18446744073709551615 is the largest unsigned 64-bit value and still valid; one more does not
  // fit and gets the same message as text that is no number. Zero is recognised by value, not by
  // spelling, so "000" gets the message about 1-based coordinates. A leading plus is accepted only
  // with digits after it, and a leading space is not skipped.
  const Case kCases[] = {
      {"+5", std::nullopt},
      {"007", std::nullopt},
      {"18446744073709551615", std::nullopt},
      {"-5", "Invalid non-integer POS coordinate '-5'"},
      {"5.0", "Invalid non-integer POS coordinate '5.0'"},
      {" 5", "Invalid non-integer POS coordinate ' 5'"},
      {"", "Invalid non-integer POS coordinate ''"},
      {"+", "Invalid non-integer POS coordinate '+'"},
      {"18446744073709551616", "Invalid non-integer POS coordinate '18446744073709551616'"},
      {"0", kZero},
      {"000", kZero},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pos);
    const FileReport report = lint(vcf(rec("chr1", c.pos)));
    if (!c.message) {
      EXPECT_TRUE(report.diagnostics.empty());
      continue;
    }
    // An ASSERT, because the lines below index the first diagnostic and need it to exist.
    ASSERT_EQ(report.diagnostics.size(), 1u);
    EXPECT_EQ(report.diagnostics[0].code(), "VCF003");
    EXPECT_EQ(report.diagnostics[0].message, *c.message);
  }
}

// An empty CHROM, unlike a special name, does take part in mixing: chr1 after two empty names gets
// VCF005. The VCF026 for the empty name is given once for the two records in a row, and on a
// shared line it follows the VCF005.
TEST(VcfLinterTest, NamingStyleLatch) {
  // VCF005 is given once per file in these cases, whether for a mix or for a style other than the
  // requested one. With Ensembl requested, 1 passes, chr2 is both a mix and a mismatch yet gets
  // one finding, and chr3 gets none. With Ucsc requested, 1 is the mismatch that fires, and the
  // mix that chr1 then makes stays silent. GL000192.1 never counts as a mix but does fail a
  // requested style.
  expect_rows({
      {"mixed fires once on second style",
       vcf(rec("chr1", "1") + rec("2", "1") + rec("chr3", "1") + rec("4", "1")),
       {{"VCF005", 4, 1}}},
      {"special names never mix",
       vcf(rec("chr1", "1") + rec("GL000192.1", "1") + rec("chr2", "1")),
       {}},
      {"mixed wins over expected and latches",
       vcf(rec("1", "1") + rec("chr2", "1") + rec("chr3", "1")),
       {{"VCF005", 4, 1}},
       ChrStyle::Ensembl},
      {"expected first blocks later mixed",
       vcf(rec("1", "1") + rec("chr1", "1")),
       {{"VCF005", 3, 1}},
       ChrStyle::Ucsc},
      {"special name is not exempt from expected style",
       vcf(rec("chr1", "1") + rec("GL000192.1", "1") + rec("chr2", "1")),
       {{"VCF005", 4, 1}},
       ChrStyle::Ucsc},
      // Empty CHROM names (themselves invalid) are checked before any other name was.
      {"empty chroms then ucsc",
       vcf(rec("", "1") + rec("", "2") + rec("chr1", "1")),
       {{"VCF026", 3, 1}, {"VCF005", 5, 1}}},
      {"empty first chrom expected ucsc",
       vcf(rec("", "1")),
       {{"VCF005", 3, 1}, {"VCF026", 3, 1}},
       ChrStyle::Ucsc},
  });
}

// Every text of every finding, checked field by field.
TEST(VcfLinterTest, DiagnosticTexts) {
  struct Case {
    std::string name;
    std::string input;
    std::optional<ChrStyle> style;
    std::string code;
    Severity severity;
    bool fixable;
    std::uint64_t line;
    std::optional<std::uint64_t> col;
    // nullopt where the finding quotes no line: an absent header, an absent declaration and a
    // blank line.
    std::optional<std::string> content;
    std::string message;
    std::string help;
  };
  // Eight columns once split at spaces, so this header is accepted apart from its delimiter. The
  // five columns of short_header are too few, and its message says "found 1" because the count in
  // the message goes by tabs; short_record has "1 fields" for the same reason.
  const std::string spaced_header = "#CHROM POS ID REF ALT QUAL FILTER INFO";
  const std::string short_header = "#CHROM POS ID REF ALT";
  const std::string spaced_record = "chr1 100 . A G 50 PASS .";
  const std::string short_record = "chr1 100 x";
  const std::string sort_help = "Run `seqvet fix --sort <file>` to coordinate-sort the VCF";
  // A diagnostic quotes its line without the line break, which rec() puts at the end. The records
  // passed in are never empty, so size() - 1 cannot wrap.
  const auto line_of = [](const std::string& record) {
    return record.substr(0, record.size() - 1);
  };
  // Each input is built to raise one finding, apart from the VCF023 that goes with an absent
  // declaration. Texts must match byte for byte: the help for a malformed header spells each tab
  // as a backslash and a t, while the message for an absent header contains real tabs.
  const Case kCases[] = {
      {"header delimiter", std::string(kFileformat) + spaced_header + "\n", std::nullopt, "VCF001",
       Severity::Error, true, 2, 7, spaced_header,
       "VCF header columns are space-separated instead of tab-separated",
       "Run `seqvet fix <file>` to convert spaces to tabs"},
      {"record delimiter", vcf(spaced_record + "\n"), std::nullopt, "VCF001", Severity::Error, true,
       3, 5, spaced_record, "Inconsistent delimiter: spaces detected instead of tab ('\\t')",
       "Run `seqvet fix <file>` to replace spaces with tabs"},
      {"malformed header", std::string(kFileformat) + short_header + "\n", std::nullopt, "VCF002",
       Severity::Error, false, 2, 1, short_header,
       "Malformed VCF header line: expected at least 8 mandatory columns, found 1",
       "Mandatory header: #CHROM\\tPOS\\tID\\tREF\\tALT\\tQUAL\\tFILTER\\tINFO"},
      {"missing header", std::string(kFileformat), std::nullopt, "VCF002", Severity::Error, false,
       1, 1, std::nullopt,
       "Missing '#CHROM' header line: VCF requires a #CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO"
       " header",
       "Add the mandatory header line after the ## meta-information lines"},
      {"non-integer pos", vcf(rec("chr10", "1e3")), std::nullopt, "VCF003", Severity::Error, false,
       3, 7, line_of(rec("chr10", "1e3")), "Invalid non-integer POS coordinate '1e3'",
       "POS must be a positive integer"},
      {"zero pos", vcf(rec("1", "0")), std::nullopt, "VCF003", Severity::Error, false, 3, 3,
       line_of(rec("1", "0")),
       "Invalid coordinate: POS is 0 (VCF is 1-based, coordinates must be >= 1)",
       "VCF uses 1-based closed coordinates. Change POS to a positive integer"},
      {"unsorted position", vcf(rec("chr1", "100") + rec("chr1", "50")), std::nullopt, "VCF004",
       Severity::Warning, true, 4, 6, line_of(rec("chr1", "50")),
       "Unsorted coordinates: POS 50 is smaller than previous POS 100 on contig 'chr1'", sort_help},
      {"reappearing contig", vcf(rec("chr1", "1") + rec("chr2", "1") + rec("chr1", "9")),
       std::nullopt, "VCF004", Severity::Warning, true, 5, 6, line_of(rec("chr1", "9")),
       "Unsorted coordinates: contig 'chr1' reappears after other contigs (entries for a CHROM "
       "must form a contiguous block)",
       sort_help},
      {"mixed style", vcf(rec("chr1", "1") + rec("2", "1")), std::nullopt, "VCF005",
       Severity::Warning, true, 4, 1, line_of(rec("2", "1")),
       "Inconsistent chromosome naming: contig '2' mixes with previously seen contig styles",
       "Run `seqvet fix --chr-style ucsc <file>` (or --chr-style ensembl) to unify contig names"},
      {"expected ensembl", vcf(rec("chr1", "1")), ChrStyle::Ensembl, "VCF005", Severity::Warning,
       true, 3, 1, line_of(rec("chr1", "1")),
       "Contig 'chr1' does not match requested Ensembl chromosome style",
       "Run `seqvet fix --chr-style ensembl <file>` to convert contig names"},
      {"expected ucsc", vcf(rec("1", "1")), ChrStyle::Ucsc, "VCF005", Severity::Warning, true, 3, 1,
       line_of(rec("1", "1")), "Contig '1' does not match requested Ucsc chromosome style",
       "Run `seqvet fix --chr-style ucsc <file>` to convert contig names"},
      {"empty ref", vcf("1\t1\t.\t\tG\t.\t.\t.\n"), std::nullopt, "VCF006", Severity::Error, false,
       3, std::nullopt, "1\t1\t.\t\tG\t.\t.\t.",
       "Empty REF allele (must be at least one nucleotide base)",
       "Provide valid reference nucleotide base(s)"},
      {"invalid ref base", vcf(rec("1", "1", "ACR")), std::nullopt, "VCF006", Severity::Error,
       false, 3, 3, line_of(rec("1", "1", "ACR")),
       "Invalid REF nucleotide 'R' (expected A, C, G, T, N)",
       "REF column must only contain standard IUPAC nucleotide bases"},
      {"invalid multibyte ref", vcf(rec("1", "1", "a\xC3\xA9")), std::nullopt, "VCF006",
       Severity::Error, false, 3, 2, line_of(rec("1", "1", "a\xC3\xA9")),
       "Invalid REF nucleotide '\xC3\xA9' (expected A, C, G, T, N)",
       "REF column must only contain standard IUPAC nucleotide bases"},
      {"missing declaration", std::string(kColumns), std::nullopt, "VCF007", Severity::Warning,
       false, 1, 1, std::nullopt, "Missing '##fileformat=VCFv4.x' declaration on line 1",
       "VCF specification mandates '##fileformat=VCFv4.2' as the first line"},
      {"too few fields", vcf(short_record + "\n"), std::nullopt, "VCF008", Severity::Error, false,
       3, 1, short_record, "Missing required fields: record has 1 fields (expected at least 8)",
       "Each VCF data record requires at least 8 tab-separated columns"},
      {"too few tab fields", vcf("chr1\t1\t.\tA\n"), std::nullopt, "VCF008", Severity::Error, false,
       3, 1, "chr1\t1\t.\tA", "Missing required fields: record has 4 fields (expected at least 8)",
       "Each VCF data record requires at least 8 tab-separated columns"},
      {"blank data line", vcf("\n"), std::nullopt, "VCF009", Severity::Warning, true, 3,
       std::nullopt, std::nullopt, "Empty line in VCF data section",
       "Remove blank lines from VCF files"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const FileReport report = lint(c.input, c.style);
    // A missing declaration is also the error that VCF readers cannot open the file.
    std::vector<const Diagnostic*> findings;
    for (const Diagnostic& d : report.diagnostics) {
      if (d.code() != "VCF023") findings.push_back(&d);
    }
    ASSERT_EQ(findings.size(), 1u);
    // Only the VCF007 case has a VCF023 beside it. Checking the total also catches a stray VCF023
    // in another case, which the loop above would have hidden.
    EXPECT_EQ(report.diagnostics.size(), c.code == "VCF007" ? 2u : 1u);
    const Diagnostic& d = *findings[0];
    EXPECT_EQ(d.code(), c.code);
    EXPECT_EQ(d.severity, c.severity);
    EXPECT_EQ(d.auto_fixable(), c.fixable);
    EXPECT_EQ(d.line_number, c.line);
    EXPECT_EQ(d.col_number, c.col);
    EXPECT_EQ(d.line_content, c.content);
    EXPECT_EQ(d.message, c.message);
    EXPECT_EQ(d.help, c.help);
    // VCF007 is a warning and its VCF023 an error, so in that case the report counts one of each:
    // errors 0 + 1, and 2 together. In the other cases this is 0 and the single finding decides
    // both sums.
    const std::uint64_t accompanying_errors = report.diagnostics.size() - 1;
    EXPECT_EQ(report.errors + report.warnings, 1u + accompanying_errors);
    EXPECT_EQ(report.errors, (c.severity == Severity::Error ? 1u : 0u) + accompanying_errors);
  }
}

TEST(VcfLinterTest, ErrorLimit) {
  // Line 3 has two errors (POS 0 and REF R); the limit stops reading after it.
  const std::string input = vcf(rec("chr1", "0", "R") + rec("chr1", "x") + rec("chr1", "y"));
  FileReport report = lint(input, std::nullopt, 1);
  EXPECT_EQ(rows(report), (std::vector<Row>{{"VCF003", 3, 6}, {"VCF006", 3, 1}}));
  // The count may pass the limit of 1, because the checks of a record are finished before the
  // limit is looked at. Cutting off after the first error would lose the VCF006.
  EXPECT_EQ(report.errors, 2u);
  EXPECT_EQ(report.lines_scanned, 3u);

  // Header errors and blank lines are not followed by the test: reading goes on to the first
  // record even though the limit was already reached.
  report = lint(std::string(kFileformat) + "#CHROM\tPOS\n\n" + rec("chr1", "1") + rec("chr1", "x"),
                std::nullopt, 1);
  EXPECT_EQ(rows(report), (std::vector<Row>{{"VCF002", 2, 1}, {"VCF009", 3, std::nullopt}}));
  EXPECT_EQ(report.lines_scanned, 4u);

  // A stop at the limit is not the end of the file: the header line that follows is not
  // called missing.
  report =
      lint(std::string(kFileformat) + rec("chr1", "x") + std::string(kColumns), std::nullopt, 1);
  EXPECT_EQ(rows(report), (std::vector<Row>{{"VCF024", 2, 1}, {"VCF003", 2, 6}}));
  EXPECT_EQ(report.lines_scanned, 2u);

  // With a limit of 0 reading stops after the first record, clean or not.
  report = lint(vcf(rec("chr1", "1") + rec("chr1", "x")), std::nullopt, 0);
  EXPECT_TRUE(report.diagnostics.empty());
  EXPECT_EQ(report.lines_scanned, 3u);
}

}  // namespace
}  // namespace seqvet

namespace seqvet {
namespace {

// A header that declares what the records below use: two samples, INFO and FORMAT fields of
// every Type and Number kind, a FILTER and two contigs.
constexpr std::string_view kDeclaredHeader =
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=chr1,length=1000>\n"
    "##contig=<ID=chr2,length=500>\n"
    "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Frequency\">\n"
    "##INFO=<ID=DB,Number=0,Type=Flag,Description=\"dbSNP\">\n"
    "##INFO=<ID=TAG,Number=1,Type=Character,Description=\"A letter\">\n"
    "##FILTER=<ID=q10,Description=\"Quality below 10\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Depth per allele\">\n"
    "##FORMAT=<ID=PL,Number=G,Type=Integer,Description=\"Likelihoods\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\n";

// Line 13 of a file of the declared header and `record`.
std::string declared(std::string_view record) {
  // The header is twelve lines, each with its newline, and the newline added here ends the record.
  // Pass the record without one, or a blank line follows it.
  return std::string(kDeclaredHeader) + std::string(record) + "\n";
}

struct BodyCase {
  std::string name;
  std::string record;
  std::vector<std::string> codes;  // on line 13, in order
};

// In the first case ALT G,T makes three alleles, so AF takes 2 values, AD 3 and a diploid PL 6.
// The haploid genotype 1 with two alleles takes a PL of 2 values. Index 3 in 0/3 is valid only
// because three ALT alleles are listed. A PL of 1,2 for 0/1 fails, as two alleles and ploidy 2
// make 3 genotypes. 501 is just past the length of chr2. YY occurs in both samples but gives one
// VCF018, because it stands once in FORMAT.
const BodyCase kBodyCases[] = {
    {"clean multi-allelic record",
     "chr1\t10\t.\tA\tG,T\t50\tq10\tDP=5;AF=0.1,0.2;DB;TAG=x\tGT:AD:PL\t0/1:1,2,3:1,2,3,4,5,6\t"
     "1|2:.:.",
     {}},
    {"missing values and haploid genotypes",
     "chr1\t10\t.\tA\tG\t.\t.\t.\tGT:AD:PL\t.:.:.\t1:3,4:0,1",
     {}},
    {"symbolic allele, breakend and star",
     "chr1\t10\t.\tA\t<DEL>,G]chr2:5],*\t50\tPASS\t.\tGT\t0/3\t./.",
     {}},
    {"fewer sample columns", "chr1\t10\t.\tA\tG\t50\tPASS\t.\tGT\t0/1", {"VCF011"}},
    {"more sample columns", "chr1\t10\t.\tA\tG\t50\tPASS\t.\tGT\t0/1\t0/1\t0/0", {"VCF011"}},
    {"empty sample column", "chr1\t10\t.\tA\tG\t50\tPASS\t.\tAD\t1,2\t", {"VCF011"}},
    {"more values than keys", "chr1\t10\t.\tA\tG\t50\tPASS\t.\tGT\t0/1:5\t0/1", {"VCF012"}},
    {"genotype not a genotype", "chr1\t10\t.\tA\tG\t50\tPASS\t.\tGT\tA/1\t0/1", {"VCF013"}},
    {"genotype beyond the alleles", "chr1\t10\t.\tA\tG\t50\tPASS\t.\tGT\t0/2\t0/1", {"VCF013"}},
    {"integer that is not one", "chr1\t10\t.\tA\tG\t50\tPASS\tDP=x\tGT\t0/1\t0/1", {"VCF014"}},
    {"reserved integer", "chr1\t10\t.\tA\tG\t50\tPASS\tDP=-2147483648\tGT\t0/1\t0/1", {"VCF014"}},
    {"flag with a value", "chr1\t10\t.\tA\tG\t50\tPASS\tDB=yes\tGT\t0/1\t0/1", {"VCF014"}},
    {"value missing", "chr1\t10\t.\tA\tG\t50\tPASS\tDP\tGT\t0/1\t0/1", {"VCF014"}},
    {"character of two", "chr1\t10\t.\tA\tG\t50\tPASS\tTAG=xy\tGT\t0/1\t0/1", {"VCF014"}},
    {"per-alt count", "chr1\t10\t.\tA\tG,T\t50\tPASS\tAF=0.1\tGT\t0/1\t0/1", {"VCF015"}},
    {"per-allele count", "chr1\t10\t.\tA\tG\t50\tPASS\t.\tGT:AD\t0/1:1\t0/1:1,2", {"VCF015"}},
    {"per-genotype count", "chr1\t10\t.\tA\tG\t50\tPASS\t.\tGT:PL\t0/1:1,2\t0/1:1,2,3", {"VCF015"}},
    {"empty ALT allele", "chr1\t10\t.\tA\tG,\t50\tPASS\t.\tGT\t0/1\t0/1", {"VCF017"}},
    {"ALT of other letters", "chr1\t10\t.\tA\tR\t50\tPASS\t.\tGT\t0/1\t0/1", {"VCF017"}},
    {"undeclared keys",
     "chr1\t10\t.\tA\tG\t50\tlow\tXX=1\tGT:YY\t0/1:1\t0/1:1",
     {"VCF018", "VCF018", "VCF018"}},
    {"undeclared contig", "chr3\t10\t.\tA\tG\t50\tPASS\t.\tGT\t0/1\t0/1", {"VCF019"}},
    {"beyond the contig", "chr2\t501\t.\tA\tG\t50\tPASS\t.\tGT\t0/1\t0/1", {"VCF020"}},
    {"QUAL not a number", "chr1\t10\t.\tA\tG\thigh\tPASS\t.\tGT\t0/1\t0/1", {"VCF021"}},
    {"repeated INFO key", "chr1\t10\t.\tA\tG\t50\tPASS\tDP=1;DP=2\tGT\t0/1\t0/1", {"VCF022"}},
    {"GT not first", "chr1\t10\t.\tA\tG\t50\tPASS\t.\tAD:GT\t1,2:0/1\t1,2:0/1", {"VCF022"}},
    {"invalid CHROM", "chr\"1\t10\t.\tA\tG\t50\tPASS\t.\tGT\t0/1\t0/1", {"VCF026", "VCF019"}},
};

TEST(VcfLinterTest, RecordsAgainstTheirHeader) {
  for (const auto& c : kBodyCases) {
    SCOPED_TRACE(c.name);
    std::vector<Row> expected;
    for (const auto& code : c.codes) {
      expected.push_back({code, 13, code == "VCF011" || code == "VCF026" ? 1 : 0});
    }
    const FileReport report = lint_bytes(FileFormat::Vcf, declared(c.record), {}, ".vcf");
    std::vector<std::string> codes;
    for (const Diagnostic& d : report.diagnostics) {
      EXPECT_EQ(d.line_number, 13u);
      codes.push_back(std::string(d.code()));
    }
    // The whole sequence is compared, so an extra, absent or misplaced finding fails, and the
    // undeclared filter, INFO key and FORMAT key must each bring their own VCF018.
    EXPECT_EQ(codes, c.codes);
  }
}

// A record repeated gives the same findings the second time, when the first one's keys and
// contig were taken in: a quick pass tells repeated clean records apart, and must never let a
// fault pass. Findings made once per file or per run of a contig are left out.
TEST(VcfLinterTest, RepeatedRecordsGetTheSameFindings) {
  for (const auto& c : kBodyCases) {
    SCOPED_TRACE(c.name);
    const FileReport report =
        lint_bytes(FileFormat::Vcf, declared(std::string(c.record) + "\n" + c.record), {}, ".vcf");
    std::vector<std::string> first;
    std::vector<std::string> second;
    for (const Diagnostic& d : report.diagnostics) {
      const std::string code(d.code());
      if (code == "VCF018" || code == "VCF019" || code == "VCF020" || code == "VCF026" ||
          code == "VCF004") {
        continue;
      }
      (d.line_number == 13 ? first : second).push_back(code);
    }
    // No expected codes are used here: the test above settles which codes are right, and this one
    // only that both copies agree, order included.
    EXPECT_EQ(first, second);
  }
}

TEST(VcfLinterTest, HeaderDefinitionsAndSamples) {
  // The two samples share a name. The file has no records, which is not a finding in itself.
  const std::string columns = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS1\n";
  const FileReport duplicates =
      lint_bytes(FileFormat::Vcf, std::string(kFileformat) + columns, {}, ".vcf");
  EXPECT_EQ(rows(duplicates), (std::vector<Row>{{"VCF010", 2, 1}}));
  EXPECT_EQ(duplicates.diagnostics[0].message, "Duplicate sample name 'S1' in the #CHROM line");

  // Meta lines bcftools reads with a warning only.
  const FileReport malformed = lint_bytes(FileFormat::Vcf,
                                          std::string(kFileformat) +
                                              "##INFO=<ID=DP,Number=1,Type=Int,Description=\"x\">\n"
                                              "##FILTER=<ID=q10>\n"
                                              "##contig=<ID=chr1,length=x>\n"
                                              "##INFO=<ID=XX,Number=1>\n" +
                                              std::string(kColumns),
                                          {}, ".vcf");
  // Each bad line gives one VCF016, in file order: an unknown Type, a FILTER without Description,
  // a length that is no number, and an INFO without Type. The last lacks its Description as well
  // but still gives one finding, since read_meta_line returns a single reason.
  EXPECT_EQ(
      rows(malformed),
      (std::vector<Row>{{"VCF016", 2, 1}, {"VCF016", 3, 1}, {"VCF016", 4, 1}, {"VCF016", 5, 1}}));
  EXPECT_EQ(malformed.diagnostics[0].message,
            "Malformed ##INFO meta-information line: Type 'Int' is not Integer, Float, Flag, "
            "Character or String");
  // Only a warning: the definition stays usable, with the unknown Type taken as String.
  EXPECT_EQ(malformed.diagnostics[0].severity, Severity::Warning);

  // The #CHROM line's names, and FORMAT only with samples.
  for (const auto& [line, message] : std::vector<std::pair<std::string, std::string>>{
           {"#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\n",
            "The #CHROM line has a FORMAT column but no sample column"},
           {"#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tS1\n",
            "Column 9 of the #CHROM line is 'S1' where 'FORMAT' belongs"},
           {"#CHROM\tpos\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n",
            "Column 2 of the #CHROM line is 'pos' where 'POS' belongs"},
           {"#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\t\n",
            "Empty sample name in column 11 of the #CHROM line"}}) {
    SCOPED_TRACE(line);
    const FileReport report =
        lint_bytes(FileFormat::Vcf, std::string(kFileformat) + line, {}, ".vcf");
    // Each header line has one fault and must give one finding, which the message check below then
    // indexes. Columns are counted from 1, so with FORMAT at 9 and S1 at 10 the trailing tab opens
    // an empty column 11.
    ASSERT_EQ(rows(report), (std::vector<Row>{{"VCF025", 2, 1}}));
    EXPECT_EQ(report.diagnostics[0].message, message);
  }
}

TEST(VcfLinterTest, BlankLinesAmongSampledRecordsAreErrors) {
  const std::string record = "chr1\t10\t.\tA\tG\t50\tPASS\t.\tGT\t0/1\t0/1\n";
  const FileReport report = lint_bytes(
      FileFormat::Vcf, declared(record + "\n" + record.substr(0, record.size() - 1)), {}, ".vcf");
  // One blank line gives two findings here: the VCF009 that every blank data line gets, and the
  // VCF027 that comes with sample columns.
  EXPECT_EQ(rows(report),
            (std::vector<Row>{{"VCF009", 14, std::nullopt}, {"VCF027", 14, std::nullopt}}));
  // Without samples the blank line stays a warning.
  EXPECT_EQ(rows(lint_bytes(FileFormat::Vcf, vcf(rec("chr1", "1") + "\n"), {}, ".vcf")),
            (std::vector<Row>{{"VCF009", 4, std::nullopt}}));
}

TEST(VcfLinterTest, GenotypesMayBeginWithTheirPhaseFromVersion44) {
  // This header declares neither GT nor a contig. GT therefore gives a VCF018 under both versions,
  // at column 25 where FORMAT starts, while chr1 gives nothing because contigs are only held
  // against a header that declares some.
  const std::string rest =
      "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\n"
      "chr1\t10\t.\tA\tG\t50\tPASS\t.\tGT\t|0/1\n";
  EXPECT_EQ(rows(lint_bytes(FileFormat::Vcf, "##fileformat=VCFv4.4\n" + rest, {}, ".vcf")),
            (std::vector<Row>{{"VCF018", 3, 25}}));
  // read_genotype takes a leading phase mark only when told to, so under 4.3 the genotype "|0/1"
  // is not well formed. Its VCF013 points to column 28, where the sample's text starts.
  EXPECT_EQ(rows(lint_bytes(FileFormat::Vcf, "##fileformat=VCFv4.3\n" + rest, {}, ".vcf")),
            (std::vector<Row>{{"VCF018", 3, 25}, {"VCF013", 3, 28}}));
}

TEST(VcfLinterTest, AngleBracketedContigsAreValidBeforeVersion43) {
  // Only the version and CHROM vary. FILTER and INFO are '.' and no contig is declared, so a row
  // can only concern the name.
  const auto findings = [](std::string_view version, std::string_view chrom) {
    return rows(lint_bytes(FileFormat::Vcf,
                           "##fileformat=VCFv" + std::string(version) +
                               "\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n" +
                               std::string(chrom) + "\t10\t.\tA\tG\t50\t.\t.\n",
                           {}, ".vcf"));
  };
  const std::vector<Row> invalid{{"VCF026", 3, 1}};
  EXPECT_EQ(findings("4.1", "<ctg1>"), std::vector<Row>{});
  EXPECT_EQ(findings("4.2", "<ctg1>"), std::vector<Row>{});
  EXPECT_EQ(findings("4.3", "<ctg1>"), invalid);
  // Even before 4.3 the brackets must enclose a proper name: nothing inside, a space inside and a
  // missing closing bracket are each refused.
  EXPECT_EQ(findings("4.2", "<>"), invalid);
  EXPECT_EQ(findings("4.2", "<ctg 1>"), invalid);
  EXPECT_EQ(findings("4.2", "<ctg1"), invalid);
}

}  // namespace
}  // namespace seqvet
