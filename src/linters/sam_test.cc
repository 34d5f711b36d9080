/*
 * Tests the SAM linter as a whole: each test builds the bytes of a small file, lints them and
 * compares the findings. line_of and record_at write alignment lines from a Record whose defaults
 * raise nothing but SAM028, so a case states only the fields it varies. Most tests go through
 * lint_sam_bytes, which drops that finding; the others call lint_sam_file and see the full report.
 * Findings are mainly compared as Row lists of rule code, line and optional column, in the order
 * reported. The larger tables are run by one loop each, with SCOPED_TRACE naming the case that
 * failed.
 */
#include "linters/sam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "linters/lint_test_util.h"

namespace seqvet {
namespace {

using testing::lint_bytes;
using testing::Row;
using testing::rows;

// Keeps every finding, SAM028 included, so a test that calls it directly either declares its
// references or expects that code.
FileReport lint_sam_file(const std::string& bytes, CheckOptions options = {}) {
  return lint_bytes(FileFormat::Sam, bytes, options, ".sam");
}

// Record checks are tested on files without a header for brevity: the one finding that makes of
// such a file (SAM028, references without @SQ lines) is left out here and tested on its own.
FileReport lint_sam_bytes(const std::string& bytes, CheckOptions options = {}) {
  FileReport report = lint_sam_file(bytes, options);
  // The predicate also lowers report.errors for each finding it drops, so that the count still
  // matches the list. This holds only while SAM028 is an error; as a warning it would have to
  // lower the other counter.
  std::erase_if(report.diagnostics, [&](const Diagnostic& d) {
    if (d.code() != "SAM028") return false;
    --report.errors;
    return true;
  });
  return report;
}

// The fields a test varies; the rest (QNAME, RNEXT, PNEXT, TLEN) are fixed.
struct Record {
  // The defaults fit one another: 4M covers 4 bases, and SEQ and QUAL have 4 characters each. A
  // case that changes one of them must keep the lengths in step, or it also gets SAM011 (CIGAR
  // against SEQ) or SAM004 (QUAL against SEQ).
  std::string flag = "0";
  std::string rname = "chr1";
  std::string pos = "100";
  std::string mapq = "60";
  std::string cigar = "4M";
  std::string seq = "ACGT";
  std::string qual = "IIII";
};

// Ends without a newline, so that a test can compare the result with a diagnostic's line_content;
// callers add "\n" themselves.
std::string line_of(const Record& r) {
  return "read1\t" + r.flag + "\t" + r.rname + "\t" + r.pos + "\t" + r.mapq + "\t" + r.cigar +
         "\t*\t0\t0\t" + r.seq + "\t" + r.qual;
}

std::string record_at(std::string rname, std::string pos) {
  return line_of({.rname = std::move(rname), .pos = std::move(pos)}) + "\n";
}

struct ValidFieldCase {
  std::string name;
  Record record;
};

// Values at the edge of what must pass. 4095 sets all twelve FLAG bits up to 0x800, and 255 is the
// top of MAPQ's range. "00016" and "000" show that leading zeros are accepted, and "+5" that POS
// takes a plus sign, which FLAG and MAPQ refuse in kFieldCases. CigarCoversSeq adds up to 1S + 2M
// + 1I = 4 bases, the length of ACGT.
const ValidFieldCase kValidFieldCases[] = {
    {"FlagZero", {.flag = "0"}},
    {"FlagLeadingZeros", {.flag = "00016"}},
    {"FlagHighestDefined", {.flag = "4095"}},
    {"PosZero", {.pos = "0"}},
    {"PosPlusSign", {.pos = "+5"}},
    {"MapqMaximum", {.mapq = "255"}},
    {"MapqZeros", {.mapq = "000"}},
    {"CigarStar", {.cigar = "*"}},
    // Without SEQ, a CIGAR's length is not held against it.
    {"CigarMatch", {.cigar = "100M", .seq = "*", .qual = "*"}},
    {"CigarClipped", {.cigar = "5S90M5S", .seq = "*", .qual = "*"}},
    {"CigarZeroLength", {.cigar = "0M", .seq = "*", .qual = "*"}},
    {"CigarEqualAndMismatch", {.cigar = "10=2X", .seq = "*", .qual = "*"}},
    {"CigarAllOps", {.cigar = "6H5S1M2I3D4N7P8=9X", .seq = "*", .qual = "*"}},
    {"CigarCoversSeq", {.cigar = "1S2M1I", .seq = "ACGT"}},
    {"SeqWithoutQual", {.seq = "ACGT", .qual = "*"}},
    {"NeitherSeqNorQual", {.seq = "*", .qual = "*"}},
};

TEST(SamLinterTest, ValidFieldsGiveNoFinding) {
  for (const auto& c : kValidFieldCases) {
    SCOPED_TRACE(c.name);
    // Warnings appear among the rows as well as errors, so an empty list means that the value
    // raised neither.
    EXPECT_EQ(rows(lint_sam_bytes(line_of(c.record) + "\n")), std::vector<Row>{});
  }
}

// Each case must trigger one rule only, as the test expects a single row.
struct FieldCase {
  std::string name;
  Record record;
  std::string code;
  Severity severity;
  std::string message;  // empty: not compared
};

// FLAG has two limits: 4096 to 65535 still fit 16 bits and only earn a warning for the reserved
// bits, while 65536 is an error. The overflowing POS is 2^64, one more than an unsigned 64-bit
// integer holds, so a parser that wrapped around would read it as 0 and accept it. QualNonAscii
// keeps QUAL at 4 bytes, which avoids SAM004; its first bad byte, 0xC3, must be shown unsigned, as
// 195, and the second is not reported.
const FieldCase kFieldCases[] = {
    {"FlagReservedBit",
     {.flag = "4096"},
     "SAM002",
     Severity::Warning,
     "FLAG '4096' uses reserved bits (bits above 0x800 should not be set)"},
    {"FlagMaximum", {.flag = "65535"}, "SAM002", Severity::Warning, ""},
    {"FlagTooLarge",
     {.flag = "65536"},
     "SAM002",
     Severity::Error,
     "Invalid FLAG '65536': must be an integer between 0 and 65535"},
    {"FlagNegative", {.flag = "-1"}, "SAM002", Severity::Error, ""},
    {"FlagPlusSign", {.flag = "+4"}, "SAM002", Severity::Error, ""},
    {"FlagHex", {.flag = "0x10"}, "SAM002", Severity::Error, ""},
    {"FlagEmpty",
     {.flag = ""},
     "SAM002",
     Severity::Error,
     "Invalid FLAG '': must be an integer between 0 and 65535"},
    {"PosNegative",
     {.pos = "-5"},
     "SAM003",
     Severity::Error,
     "Invalid non-integer POS coordinate '-5'"},
    {"PosFractional", {.pos = "5.0"}, "SAM003", Severity::Error, ""},
    {"PosEmpty", {.pos = ""}, "SAM003", Severity::Error, ""},
    {"PosOverflow", {.pos = "18446744073709551616"}, "SAM003", Severity::Error, ""},
    {"MapqTooLarge",
     {.mapq = "256"},
     "SAM006",
     Severity::Error,
     "Invalid MAPQ '256': must be an integer between 0 and 255"},
    {"MapqPlusSign", {.mapq = "+1"}, "SAM006", Severity::Error, ""},
    {"MapqEmpty", {.mapq = ""}, "SAM006", Severity::Error, ""},
    {"CigarEmpty", {.cigar = ""}, "SAM007", Severity::Error, "Invalid CIGAR string ''"},
    {"CigarOpWithoutLength", {.cigar = "M"}, "SAM007", Severity::Error, ""},
    {"CigarLengthWithoutOp", {.cigar = "10"}, "SAM007", Severity::Error, ""},
    {"CigarLowerCaseOp", {.cigar = "10m"}, "SAM007", Severity::Error, ""},
    {"CigarTrailingDigits", {.cigar = "10M5"}, "SAM007", Severity::Error, ""},
    {"CigarTrailingStar",
     {.cigar = "10M*"},
     "SAM007",
     Severity::Error,
     "Invalid CIGAR string '10M*'"},
    {"QualWithoutSeq",
     {.seq = "*", .qual = "IIII"},
     "SAM008",
     Severity::Error,
     "QUAL is provided while SEQ is '*' (if QUAL is not '*', SEQ must not be '*')"},
    {"QualSpace",
     {.seq = "ACGT", .qual = "II I"},
     "SAM008",
     Severity::Error,
     "QUAL contains byte 32 outside the printable ASCII range [33, 126]"},
    {"QualNonAscii",
     {.seq = "ACGT", .qual = "II\xc3\xa9"},
     "SAM008",
     Severity::Error,
     "QUAL contains byte 195 outside the printable ASCII range [33, 126]"},
    {"QualShorter",
     {.seq = "ACGT", .qual = "III"},
     "SAM004",
     Severity::Error,
     "SEQ length (4) does not match QUAL length (3)"},
};

TEST(SamLinterTest, FaultyFieldsGiveOneFinding) {
  for (const auto& c : kFieldCases) {
    SCOPED_TRACE(c.name);
    const std::string line = line_of(c.record);
    const FileReport report = lint_sam_bytes(line + "\n");
    // Must be an ASSERT, because the next line reads diagnostics[0]. A single row also shows that
    // an invalid CIGAR is not measured against SEQ: "10m" over four bases gives SAM007 without
    // SAM011.
    ASSERT_EQ(rows(report), (std::vector<Row>{{c.code, 1, std::nullopt}}));
    const Diagnostic& d = report.diagnostics[0];
    EXPECT_EQ(d.severity, c.severity);
    EXPECT_FALSE(d.auto_fixable());
    EXPECT_EQ(d.line_content, line);
    if (!c.message.empty()) {
      EXPECT_EQ(d.message, c.message);
    }
  }
}

TEST(SamLinterTest, FieldCountEndsTheRecord) {
  // The first record has faults in FLAG, POS, MAPQ and CIGAR, yet only its count of 10 fields is
  // reported: a record that is too short gets no further checks. The second is separated by spaces
  // and so counts as 1 field. The third has 13 fields and passes, since a value of type Z may hold
  // a space.
  const FileReport report = lint_sam_bytes(
      "read1\tx\tchr1\t-1\tx\tx\t*\t0\t0\tACGT\n"
      "read1 0 chr1 100 60 4M * 0 0 ACGT IIII\n"
      "read1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\tNM:i:0\tXX:Z:any thing\n");
  EXPECT_EQ(rows(report), (std::vector<Row>{{"SAM001", 1, 1}, {"SAM001", 2, 1}}));
  EXPECT_EQ(report.diagnostics[0].message,
            "SAM alignment record has 10 fields (expected at least 11 mandatory tab-separated "
            "fields)");
  EXPECT_EQ(report.diagnostics[0].help,
            "Fields: QNAME, FLAG, RNAME, POS, MAPQ, CIGAR, RNEXT, PNEXT, TLEN, SEQ, QUAL");
  EXPECT_EQ(report.diagnostics[1].message,
            "SAM alignment record has 1 fields (expected at least 11 mandatory tab-separated "
            "fields)");
  EXPECT_FALSE(report.diagnostics[0].auto_fixable());
}

TEST(SamLinterTest, HeaderOnlyFileIsClean) {
  // The text of @CO has TABs but no TAG:VALUE fields, so it would raise SAM020 if it were split
  // like the other lines.
  const FileReport report = lint_sam_bytes(
      "@HD\tVN:1.6\tSO:coordinate\n"
      "@SQ\tSN:chr1\tLN:1000\n"
      "@RG\tID:x\n"
      "@PG\tID:bwa\n"
      "@CO\tfree text with\ttabs\n");
  EXPECT_EQ(rows(report), std::vector<Row>{});
  EXPECT_EQ(report.lines_scanned, 5u);
  EXPECT_EQ(report.format, FileFormat::Sam);
}

TEST(SamLinterTest, SeveralFaultsInStepOrder) {
  // Five fields are wrong at once, and the rows follow the order of the checks: FLAG, RNAME, MAPQ,
  // CIGAR, then the lengths of SEQ and QUAL. The warning for chr9 stands second, so findings are
  // not sorted by severity. "4Q" is no valid CIGAR and is therefore not compared with SEQ.
  const std::string line = line_of(
      {.flag = "x", .rname = "chr9", .mapq = "300", .cigar = "4Q", .seq = "ACGT", .qual = "II"});
  const FileReport report = lint_sam_bytes("@SQ\tSN:chr1\tLN:1000\n" + line + "\n");
  EXPECT_EQ(rows(report), (std::vector<Row>{{"SAM002", 2, std::nullopt},
                                            {"SAM010", 2, std::nullopt},
                                            {"SAM006", 2, std::nullopt},
                                            {"SAM007", 2, std::nullopt},
                                            {"SAM004", 2, std::nullopt}}));
  EXPECT_EQ(report.errors, 4u);
  EXPECT_EQ(report.warnings, 1u);
  EXPECT_EQ(report.diagnostics[1].message, "RNAME 'chr9' is not declared in any @SQ header line");
  EXPECT_EQ(report.diagnostics[1].severity, Severity::Warning);
}

TEST(SamLinterTest, ErrorLimitCountsOnlyAlignmentRecords) {
  CheckOptions options;
  options.max_errors = 1;
  const std::string bad = line_of({.mapq = "x", .cigar = "x"}) + "\n";
  const FileReport report = lint_sam_bytes(
      "@HD\tVN:1.6\n@SQ\tSN:chr1\tLN:1000\n" + record_at("chr1", "1") + bad + "@CO\tx\n" + bad,
      options);
  EXPECT_EQ(rows(report),
            (std::vector<Row>{{"SAM006", 4, std::nullopt}, {"SAM007", 4, std::nullopt}}));
  EXPECT_EQ(report.lines_scanned, 4u);
}

TEST(SamLinterTest, CrlfIsTheOnlyFixableFinding) {
  const FileReport report = lint_sam_bytes("@HD\tVN:1.6\r\n" + line_of({.mapq = "x"}) + "\r\n");
  // "@HD", a TAB and "VN:1.6" make 10 characters, so the carriage return stands in column 11. Both
  // lines end in CRLF but GLB001 comes once, for the first.
  EXPECT_EQ(rows(report), (std::vector<Row>{{"GLB001", 1, 11}, {"SAM006", 2, std::nullopt}}));
  EXPECT_TRUE(report.diagnostics[0].auto_fixable());
  // The carriage return is not part of the reported line, so the content equals line_of without
  // any ending.
  EXPECT_EQ(report.diagnostics[1].line_content, line_of({.mapq = "x"}));
}

TEST(SamLinterTest, BlankLinesAreErrorsWhereverTheyAre) {
  const FileReport report =
      lint_sam_bytes("\n@HD\tVN:1.6\n\n" + record_at("*", "0") + "\n" + record_at("*", "0") + "\n");
  EXPECT_EQ(rows(report), (std::vector<Row>{{"SAM026", 1, std::nullopt},
                                            {"SAM026", 3, std::nullopt},
                                            {"SAM026", 5, std::nullopt},
                                            {"SAM026", 7, std::nullopt}}));
  EXPECT_EQ(report.diagnostics[0].message, "Blank line in SAM file");
}

TEST(SamLinterTest, ReferencesWithoutAnyHeaderAreReportedOnce) {
  const FileReport report =
      lint_sam_file(record_at("chr1", "1") + record_at("*", "0") + record_at("chr2", "5"));
  EXPECT_EQ(rows(report), (std::vector<Row>{{"SAM028", 1, std::nullopt}}));
  EXPECT_EQ(report.diagnostics[0].message,
            "RNAME 'chr1' names a reference but the file has no @SQ header lines");
  EXPECT_EQ(rows(lint_sam_file(record_at("*", "0"))), std::vector<Row>{});
}

struct DeclarationCase {
  std::string name;
  std::string bytes;
  std::vector<Row> expected;
};

const std::string kTwoReferences = "@SQ\tSN:chr1\tLN:1000\n@SQ\tSN:chr2\tLN:1000\n";

// Names are tested only once an @SQ line has declared something. With SqNeedsTab the line is no
// @SQ record at all, so chr3 gets no SAM010, just as in NoSqLines. EmptyName shows that an invalid
// name is declared nonetheless: the header line is reported, but the record with the same empty
// RNAME is not.
const DeclarationCase kDeclarationCases[] = {
    {"Undeclared", kTwoReferences + record_at("chr3", "1"), {{"SAM010", 3, std::nullopt}}},
    {"Unmapped", kTwoReferences + record_at("*", "0"), {}},
    {"NoSqLines", record_at("chr3", "1"), {}},
    {"CaseSensitive", kTwoReferences + record_at("Chr1", "1"), {{"SAM010", 3, std::nullopt}}},
    // A tag twice on one header line is malformed, but each SN still declares its name.
    {"SeveralNamesOnOneLine",
     "@SQ\tSN:chr1\tSN:chr3\tLN:1000\n" + record_at("chr3", "1"),
     {{"SAM020", 1, 1}}},
    // A header line after records is malformed, but it still declares its names.
    {"RecordsBeforeSqAreNotTested",
     record_at("chr3", "1") + "@SQ\tSN:chr1\tLN:1000\n" + record_at("chr3", "1"),
     {{"SAM020", 2, 1}, {"SAM010", 3, std::nullopt}}},
    {"SqNeedsTab", "@SQ SN:chr1\n" + record_at("chr3", "1"), {{"SAM020", 1, 1}}},
    {"EmptyName", "@SQ\tSN:\tLN:1000\n" + record_at("", "1"), {{"SAM024", 1, 1}}},
};

TEST(SamLinterTest, ReferenceDeclaration) {
  for (const auto& c : kDeclarationCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rows(lint_sam_bytes(c.bytes)), c.expected);
  }
}

struct OrderCase {
  std::string name;
  std::string header;                                        // @SQ lines
  std::vector<std::pair<std::string, std::string>> records;  // RNAME, POS
  std::vector<std::uint64_t> out_of_order;  // 1-based record indexes given SO:coordinate
};

// Records sort by the position of their reference among the @SQ lines, then by POS, with '*' last.
// A mapped record that goes back becomes the new point of comparison: 100, 50, 60 reports only the
// second. An unmapped record stays in force instead: after '*', both chr1:10 and chr1:20 are
// reported, though they are in order with each other. DuplicateSqKeepsFirstPosition would pass as
// sorted if the repeated line moved chr1 behind chr2.
const OrderCase kOrderCases[] = {
    {"Sorted", kTwoReferences, {{"chr1", "100"}, {"chr1", "100"}, {"chr2", "5"}}, {}},
    {"ReferenceGoesBack", kTwoReferences, {{"chr2", "5"}, {"chr1", "10"}}, {2}},
    {"PosGoesBack", kTwoReferences, {{"chr1", "100"}, {"chr1", "50"}}, {2}},
    {"ComparedWithPreviousOnly",
     kTwoReferences,
     {{"chr1", "100"}, {"chr1", "50"}, {"chr1", "60"}},
     {2}},
    {"UnmappedFirst", kTwoReferences, {{"*", "0"}, {"chr1", "10"}, {"chr1", "20"}}, {2, 3}},
    {"UnmappedLast", kTwoReferences, {{"chr1", "10"}, {"*", "0"}, {"*", "0"}}, {}},
    {"InvalidPosSkipsTheTest", kTwoReferences, {{"chr2", "5"}, {"chr1", "x"}, {"chr2", "6"}}, {}},
    {"PlusSignedPos", kTwoReferences, {{"chr1", "+07"}, {"chr1", "6"}}, {2}},
    {"UndeclaredLeavesStateAlone",
     kTwoReferences,
     {{"chr2", "5"}, {"chr9", "1"}, {"chr2", "6"}},
     {}},
    {"DuplicateSqKeepsFirstPosition",
     kTwoReferences + "@SQ\tSN:chr1\tLN:1000\n",
     {{"chr2", "5"}, {"chr1", "10"}},
     {2}},
};

TEST(SamLinterTest, CoordinateOrder) {
  for (const auto& c : kOrderCases) {
    SCOPED_TRACE(c.name);
    std::string body;
    for (const auto& [rname, pos] : c.records) body += record_at(rname, pos);
    const std::size_t header_lines = std::count(c.header.begin(), c.header.end(), '\n');

    const FileReport sorted = lint_sam_bytes("@HD\tVN:1.6\tSO:coordinate\n" + c.header + body);
    std::vector<std::uint64_t> reported;
    // Keeps SAM009 only, because some cases raise other findings too, such as SAM023 for the
    // repeated @SQ line or SAM010 for chr9.
    for (const auto& d : sorted.diagnostics) {
      if (d.code() == "SAM009") reported.push_back(d.line_number - 1 - header_lines);
    }
    EXPECT_EQ(reported, c.out_of_order);

    // The same records under headers that do not claim coordinate order must give no SAM009. In
    // the second header a space replaces the TAB, so "SO:coordinate" is part of the VN value and
    // not a field of its own; the last one has no @HD line.
    for (const char* hd : {"@HD\tVN:1.6\tSO:unsorted\n", "@HD\tVN:1.6 SO:coordinate\n", ""}) {
      const FileReport unsorted = lint_sam_bytes(hd + c.header + body);
      for (const auto& d : unsorted.diagnostics) EXPECT_NE(d.code(), "SAM009") << hd;
    }
  }
}

TEST(SamLinterTest, OrderMessageShowsParsedPos) {
  const FileReport report = lint_sam_bytes("@HD\tVN:1.6\tSO:coordinate\n" + kTwoReferences +
                                           record_at("chr2", "5") + record_at("chr1", "+07"));
  ASSERT_EQ(rows(report), (std::vector<Row>{{"SAM009", 5, std::nullopt}}));
  EXPECT_EQ(report.diagnostics[0].message,
            "Record ordering violates @HD SO:coordinate (RNAME 'chr1' at POS 7)");
  EXPECT_EQ(report.diagnostics[0].severity, Severity::Warning);
}

TEST(SamLinterTest, HeaderLinesTakeEffectWhereTheyAppear) {
  const FileReport report = lint_sam_bytes(kTwoReferences + record_at("chr2", "5") +
                                           record_at("chr1", "1") + "@HD\tVN:1.6\tSO:coordinate\n" +
                                           record_at("chr2", "5") + record_at("chr1", "1"));
  // The late @HD line is malformed, and still takes effect for the records after it.
  EXPECT_EQ(rows(report),
            (std::vector<Row>{{"SAM020", 5, 1}, {"SAM020", 5, 1}, {"SAM009", 7, std::nullopt}}));
}

struct NamingCase {
  std::string name;
  std::vector<std::string> rnames;
  // Passed on as options.chr_style. Without a value, names are held against the style seen earlier
  // in the file instead of a requested one.
  std::optional<ChrStyle> expected_style;
  std::vector<Row> expected;
  // This and `help` are compared with the last finding of the case, and are left empty where no
  // finding is expected.
  std::string message;
  std::string help;
};

// SAM005 comes once per file: in Mixed, "chr3" and "4" follow the reported "2" in silence, and
// ExpectedUcsc reports "1" but not "2". GL000192.1 belongs to neither style, so it sets none and
// breaks none. The empty RNAME does take part: the chr1 after it is reported as mixing styles.
const NamingCase kNamingCases[] = {
    {"Mixed",
     {"chr1", "2", "chr3", "4"},
     std::nullopt,
     {{"SAM005", 2, 1}},
     "Inconsistent chromosome naming: RNAME '2' mixes with previously seen contig styles",
     "Unify reference contig names in SAM/BAM alignments"},
    {"SpecialNameBetween",
     {"chr1", "GL000192.1", "2"},
     std::nullopt,
     {{"SAM005", 3, 1}},
     "Inconsistent chromosome naming: RNAME '2' mixes with previously seen contig styles",
     "Unify reference contig names in SAM/BAM alignments"},
    {"UnmappedSkipped", {"*", "chr1", "*"}, std::nullopt, {}, "", ""},
    // An empty RNAME (itself invalid) is checked before any other name was.
    {"EmptyRnameThenUcsc",
     {"*", "", "chr1"},
     std::nullopt,
     {{"SAM024", 2, std::nullopt}, {"SAM005", 3, 1}},
     "Inconsistent chromosome naming: RNAME 'chr1' mixes with previously seen contig styles",
     "Unify reference contig names in SAM/BAM alignments"},
    {"SpecialNameExemptFromExpected", {"GL000192.1", "*", "chr1"}, ChrStyle::Ucsc, {}, "", ""},
    {"ExpectedUcsc",
     {"GL000192.1", "1", "2"},
     ChrStyle::Ucsc,
     {{"SAM005", 2, 1}},
     "RNAME '1' does not match requested Ucsc style",
     "Use Ucsc style contigs in alignment references"},
    {"ExpectedEnsembl",
     {"chrX"},
     ChrStyle::Ensembl,
     {{"SAM005", 1, 1}},
     "RNAME 'chrX' does not match requested Ensembl style",
     "Use Ensembl style contigs in alignment references"},
};

TEST(SamLinterTest, NamingStyle) {
  for (const auto& c : kNamingCases) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    for (const auto& rname : c.rnames) bytes += record_at(rname, "1");
    CheckOptions options;
    options.chr_style = c.expected_style;
    const FileReport report = lint_sam_bytes(bytes, options);
    ASSERT_EQ(rows(report), c.expected);
    // Diagnostics are empty here as well, since the rows matched, and back() on an empty vector is
    // undefined.
    if (c.expected.empty()) continue;
    const Diagnostic& d = report.diagnostics.back();
    EXPECT_EQ(d.message, c.message);
    EXPECT_EQ(d.help, c.help);
    EXPECT_EQ(d.severity, Severity::Warning);
    EXPECT_FALSE(d.auto_fixable());
  }
}

}  // namespace
}  // namespace seqvet

namespace seqvet {
namespace {

// Each of the checks the field's parser makes, on one record after a header that declares
// chr1 (length 1000) and a read group.
struct ParserCase {
  std::string name;
  std::string record;  // QNAME onwards
  // Compared as a list in the order reported, so a case that raises two codes must give them in
  // that order.
  std::vector<std::string> codes;
};

// Cases about one fault keep the rest in step. 2M1H2M, 1M2S1M and 268435456N4M each cover 4 bases
// of SEQ, since H and N consume none, so SAM011 stays out. Many values lie one past a limit:
// 268435456 is 2^28, where BAM has 28 bits for an operation's length; 2147483648 is 2^31, for TLEN
// and POS; 4294967296 is 2^32, for type i; 256 exceeds subtype C; and POS 1001 exceeds the LN of
// 1000. The largest POS also lies beyond chr1, yet gives SAM027 alone.
const ParserCase kParserCases[] = {
    {"clean, with optional fields of every type",
     "r1\t99\tchr1\t100\t60\t2S2M\t=\t200\t150\tACGT\tIIII\tRG:Z:rg1\tNM:i:0\tXA:A:x\tXF:f:-1.5e3\t"
     "XH:H:1AE3\tXB:B:s,-1,2\tXC:c:-5\tXU:C:200\tXI:I:4000000000",
     {}},
    {"CIGAR longer than SEQ", "r1\t0\tchr1\t100\t60\t5M\t*\t0\t0\tACGT\tIIII", {"SAM011"}},
    {"hard clip inside", "r1\t0\tchr1\t100\t60\t2M1H2M\t*\t0\t0\tACGT\tIIII", {"SAM012"}},
    {"soft clip inside", "r1\t0\tchr1\t100\t60\t1M2S1M\t*\t0\t0\tACGT\tIIII", {"SAM012"}},
    {"operation too long", "r1\t0\tchr1\t100\t60\t268435456N4M\t*\t0\t0\tACGT\tIIII", {"SAM012"}},
    {"PNEXT negative", "r1\t0\tchr1\t100\t60\t4M\t*\t-1\t0\tACGT\tIIII", {"SAM013"}},
    {"TLEN beyond 32 bits", "r1\t0\tchr1\t100\t60\t4M\t*\t0\t2147483648\tACGT\tIIII", {"SAM014"}},
    {"RNEXT undeclared", "r1\t0\tchr1\t100\t60\t4M\tchr2\t10\t0\tACGT\tIIII", {"SAM015"}},
    {"field without its value", "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\tXX:Z", {"SAM016"}},
    {"unknown type", "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\tXX:Q:1", {"SAM016"}},
    {"16-bit type outside an array",
     "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\tXX:s:1",
     {"SAM016"}},
    {"integer beyond 32 bits",
     "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\tXX:i:4294967296",
     {"SAM016"}},
    {"odd hex", "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\tXX:H:ABC", {"SAM016"}},
    {"float without digits after the point",
     "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\tXX:f:10.",
     {"SAM016"}},
    {"array value out of range",
     "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\tXX:B:C,256",
     {"SAM016"}},
    {"tag of a digit first", "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\t0X:i:1", {"SAM016"}},
    {"tag twice", "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\tXX:i:1\tXX:i:2", {"SAM017"}},
    {"QNAME with @", "r@1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII", {"SAM018"}},
    {"empty QNAME", "\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII", {"SAM018"}},
    {"SEQ with a dash", "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tAC-T\tIIII", {"SAM019"}},
    {"RNAME of forbidden characters",
     "r1\t0\tx,1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII",
     {"SAM010", "SAM024"}},
    {"POS beyond the reference", "r1\t0\tchr1\t1001\t60\t4M\t*\t0\t0\tACGT\tIIII", {"SAM025"}},
    {"POS beyond BAM's range", "r1\t4\tchr1\t2147483648\t0\t*\t*\t0\t0\tACGT\tIIII", {"SAM027"}},
};

TEST(SamLinterTest, ChecksTheFieldsParserMakes) {
  const std::string header = "@HD\tVN:1.6\n@SQ\tSN:chr1\tLN:1000\n@RG\tID:rg1\n";
  for (const auto& c : kParserCases) {
    SCOPED_TRACE(c.name);
    const FileReport report = lint_sam_file(header + c.record + "\n");
    std::vector<std::string> codes;
    for (const Diagnostic& d : report.diagnostics) {
      EXPECT_EQ(d.line_number, 4u);
      codes.push_back(std::string(d.code()));
    }
    EXPECT_EQ(codes, c.codes);
  }
}

TEST(SamLinterTest, HeaderLines) {
  struct Case {
    std::string name;
    std::string header;
    // Texts are compared instead of codes, because several of these faults share a code: an
    // unknown type, a malformed field and a misplaced @HD are all SAM020.
    std::vector<std::string> messages;
  };
  // Each header holds a single fault, so a second message would show that one check sets off
  // another. The "foo" line has valid SN and LN for this reason, and both lines of the duplicated
  // SN are complete. The M5 of the clean case is 32 times 'a', a lower-case hex digit.
  const Case kCases[] = {
      {"clean",
       "@HD\tVN:1.6\tSO:coordinate\n@SQ\tSN:chr1\tLN:10\tM5:" + std::string(32, 'a') +
           "\n@RG\tID:a\n@PG\tID:p\n@CO\tany text",
       {}},
      {"unknown record type",
       "@XX\tID:1",
       {"Unknown header record type '@XX' (expected @HD, @SQ, "
        "@RG, @PG or @CO)"}},
      {"field not TAG:VALUE", "@SQ\tSN:chr1\tLN:10\tfoo", {"Header field 'foo' is not TAG:VALUE"}},
      {"@HD not first",
       "@SQ\tSN:chr1\tLN:10\n@HD\tVN:1.6",
       {"@HD must be the first line of the header, and only one"}},
      {"@SQ without LN", "@SQ\tSN:chr1", {"@SQ header line lacks the required LN tag"}},
      {"@RG without ID", "@RG\tSM:x", {"@RG header line lacks the required ID tag"}},
      {"LN zero",
       "@SQ\tSN:chr1\tLN:0",
       {"Invalid value '0' for header tag LN (expected an integer from 1 to 2147483647)"}},
      {"version without minor",
       "@HD\tVN:1",
       {"Invalid value '1' for header tag VN (expected a version such as 1.6)"}},
      {"duplicated SN",
       "@SQ\tSN:chr1\tLN:10\n@SQ\tSN:chr1\tLN:10",
       {"Duplicate @SQ SN 'chr1' in the header"}},
      {"duplicated read group", "@RG\tID:a\n@RG\tID:a", {"Duplicate @RG ID 'a' in the header"}},
      {"reference name with a comma",
       "@SQ\tSN:x,1\tLN:10",
       {"Invalid reference name 'x,1' in @SQ SN"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The cases leave out the last newline, which is added here. None has alignment records, so
    // SAM028 cannot arise even where the header lacks @SQ.
    const FileReport report = lint_sam_file(c.header + "\n");
    std::vector<std::string> messages;
    for (const Diagnostic& d : report.diagnostics) messages.push_back(d.message.text());
    EXPECT_EQ(messages, c.messages);
  }
}

}  // namespace
}  // namespace seqvet
