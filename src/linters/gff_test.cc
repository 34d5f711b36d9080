/*
 * Runs the GFF linter over small in-memory inputs and compares what it reports. Many tests hold a
 * table of named cases: a loop lints each input and usually compares rows of code, line and column
 * in order, so a change in the order of findings fails too. lint_gff3 puts a version line before
 * its records and takes it off the numbers again, while lint_gff3_file passes the bytes as they
 * are, for cases where that line itself matters. GTF input goes to lint_bytes directly. The last
 * test lints the same bytes as both formats and compares the findings.
 */
#include "linters/gff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linters/lint_test_util.h"

namespace seqvet {
namespace {

using testing::lint_bytes;
using testing::Row;
using testing::rows;

// Passes the bytes on unchanged, so line numbers in the report are those of the input itself.
FileReport lint_gff3_file(const std::string& bytes, CheckOptions options = {}) {
  return lint_bytes(FileFormat::Gff3, bytes, options, ".gff3");
}

// Lints `records` as the lines that follow the version line of a GFF3 file; line numbers in the
// report count from the first of them, as if the version line were not there.
FileReport lint_gff3(const std::string& records, CheckOptions options = {}) {
  // Without this line each case would also get GFF009, as the case 'no version line' further down
  // does.
  FileReport report = lint_gff3_file("##gff-version 3\n" + records, options);
  for (Diagnostic& d : report.diagnostics) --d.line_number;
  --report.lines_scanned;
  return report;
}

// One record and what it must give. Rows and messages are checked apart: a case with rows but no
// messages pins the code and the place and leaves the wording open. A row without a column is for
// a finding that names none, such as GFF006 or GFF007.
struct RecordCase {
  std::string name;
  std::string line;  // one record, no terminator
  std::vector<Row> expected;
  std::vector<std::string> messages;  // of the findings, in order; empty: not compared
};

// "chr1\tsrc\tgene\t" is 14 bytes, so the start column begins at byte 15.
const RecordCase kRecordCases[] = {
    {"ValidGene", "chr1\tsrc\tgene\t1\t100\t.\t+\t.\tID=g1", {}, {}},
    {"ValidCds", "chr1\tsrc\tCDS\t1\t100\t.\t-\t0\tID=c1", {}, {}},
    {"StartEqualsEnd", "chr1\tsrc\tgene\t10\t10\t.\t?\t.\t", {}, {}},
    {"PlusSignedCoordinates", "chr1\tsrc\tgene\t+3\t+4\t.\t.\t.\t", {}, {}},
    {"SpacesInsteadOfTabs",
     "chr1 src gene 1 100 . + . ID=g1",
     {{"GFF002", 1, 5}},
     {"Inconsistent delimiter: spaces detected instead of tab ('\\t')"}},
    {"SpacesAfterSomeTabs", "chr1\tsrc\tgene\t1\t100\t.\t+ . ID=g1", {{"GFF002", 1, 24}}, {}},
    {"EightColumnsNoSpaces",
     "chr1\tsrc\tgene\t1\t100\t.\t+\t.",
     {{"GFF001", 1, 1}},
     {"GFF/GTF record has 8 fields (expected exactly 9)"}},
    {"TenColumns",
     "chr1\tsrc\tgene\t1\t100\t.\t+\t.\tID=g1\textra",
     {{"GFF001", 1, 1}},
     {"GFF/GTF record has 10 fields (expected exactly 9)"}},
    {"TenColumnsWithSpacesStillFieldCount",
     "chr1\tsrc\tgene\t1\t100\t.\t+\t.\tID=g1 x\textra y",
     {{"GFF001", 1, 1}},
     {}},
    {"NoTabsFewPieces",
     "ACGT ACGT",
     {{"GFF001", 1, 1}},
     {"GFF/GTF record has 1 fields (expected exactly 9)"}},
    {"StartZero",
     "chr1\tsrc\tgene\t0\t100\t.\t+\t.\t",
     {{"GFF004", 1, 15}},
     {"Invalid start coordinate '0' (GFF/GTF is 1-based, start must be >= 1)"}},
    {"StartPlusZeroShownParsed",
     "chr1\tsrc\tgene\t+0\t-5\t.\t+\t.\t",
     {{"GFF004", 1, 15}},
     {"Invalid start coordinate '0' (GFF/GTF is 1-based, start must be >= 1)"}},
    {"NegativeStart",
     "chr1\tsrc\tgene\t-7\t100\t.\t+\t.\t",
     {{"GFF004", 1, 15}},
     {"Invalid start coordinate '-7' (GFF/GTF is 1-based, start must be >= 1)"}},
    {"InvertedInterval",
     "chr1\tsrc\tgene\t10\t5\t.\t+\t.\t",
     {{"GFF005", 1, 15}},
     {"Inverted interval: start (10) > end (5)"}},
    {"EndZero",
     "chr1\tsrc\tgene\t5\t0\t.\t+\t.\t",
     {{"GFF005", 1, 15}},
     {"Inverted interval: start (5) > end (0)"}},
    {"FractionalStart",
     "chr1\tsrc\tgene\t1.5\t100\t.\t+\t.\t",
     {{"GFF003", 1, 15}},
     {"Non-integer coordinates: start='1.5', end='100'"}},
    {"EmptyStart",
     "chr1\tsrc\tgene\t\t100\t.\t+\t.\t",
     {{"GFF003", 1, 15}},
     {"Non-integer coordinates: start='', end='100'"}},
    {"OverflowingEnd",
     "chr1\tsrc\tgene\t1\t9223372036854775808\t.\t+\t.\t",
     {{"GFF003", 1, 15}},
     {}},
    // A strand outside + - . ? is also one that parsers refuse.
    {"StarStrand",
     "chr1\tsrc\tgene\t1\t100\t.\t*\t.\t",
     {{"GFF006", 1, std::nullopt}, {"GFF018", 1, 1}},
     {"Invalid strand '*' in column 7 (expected '+', '-', '.', or '?')",
      "Strand '*' is not one of + - . ?: GFF parsers refuse the line"}},
    {"EmptyStrand",
     "chr1\tsrc\tgene\t1\t100\t.\t\t.\t",
     {{"GFF006", 1, std::nullopt}, {"GFF018", 1, 1}},
     {}},
    {"DoubleStrand",
     "chr1\tsrc\tgene\t1\t100\t.\t++\t.\t",
     {{"GFF006", 1, std::nullopt}, {"GFF018", 1, 1}},
     {}},
    {"CdsDotPhase",
     "chr1\tsrc\tCDS\t1\t100\t.\t+\t.\t",
     {{"GFF007", 1, std::nullopt}},
     {"Invalid phase '.' for CDS feature in column 8 (expected '0', '1', or '2')"}},
    {"LowerCaseCdsPhaseThree",
     "chr1\tsrc\tcds\t1\t100\t.\t+\t3\t",
     {{"GFF007", 1, std::nullopt}, {"GFF018", 1, 1}},
     {}},
    {"ExonWithPhase",
     "chr1\tsrc\texon\t1\t100\t.\t+\t0\t",
     {{"GFF007", 1, std::nullopt}},
     {"Non-CDS feature has phase '0' in column 8 (expected '.')"}},
    {"SeveralFaultsInStepOrder",
     "chr1\tsrc\tCDS\tx\t100\t.\tx\t.\t",
     {{"GFF003", 1, 14},
      {"GFF006", 1, std::nullopt},
      {"GFF007", 1, std::nullopt},
      {"GFF018", 1, 1}},
     {}},
};

// The expected columns follow from byte counts. In SpacesAfterSomeTabs the first space is byte 24:
// before it come 14 bytes up to the start column, 2 for the start, 4 for the end, 2 for the score
// and 1 for the strand. In SeveralFaultsInStepOrder the type is CDS, one byte shorter than gene,
// so the start column begins at byte 14.
TEST(GffLinterTest, RecordChecks) {
  for (const auto& c : kRecordCases) {
    SCOPED_TRACE(c.name);
    const FileReport report = lint_gff3(c.line + "\n");
    EXPECT_EQ(rows(report), c.expected);
    if (c.messages.empty()) continue;
    // A wrong count ends the test here, since the loop reads both lists with the same index.
    ASSERT_EQ(report.diagnostics.size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_EQ(report.diagnostics[i].message, c.messages[i]);
      // The whole record is quoted back without its line ending, even when the finding points at
      // one column.
      EXPECT_EQ(report.diagnostics[i].line_content, c.line);
    }
  }
}

// Four records give seven findings: one each from the first two, then GFF004, GFF006, GFF007 and
// GFF018 from the third, and GFF007 from the fourth. The indices below rest on that order.
TEST(GffLinterTest, DiagnosticFieldsFollowTheRule) {
  const FileReport report = lint_gff3(
      "chr1 src gene 1 100 . + . ID=g1\n"
      "chr1\tsrc\tgene\t1\t100\t.\t+\t.\n"
      "chr1\tsrc\tCDS\t0\t100\t.\t*\t.\t\n"
      "chr1\tsrc\texon\t1\t100\t.\t+\t1\t\n");
  // Besides, the strand '*' is one parsers refuse (GFF018, after the line's other findings).
  ASSERT_EQ(report.diagnostics.size(), 7u);
  EXPECT_EQ(report.diagnostics[5].code(), "GFF018");
  const auto& spaces = report.diagnostics[0];
  EXPECT_EQ(spaces.severity, Severity::Error);
  EXPECT_TRUE(spaces.auto_fixable());
  EXPECT_EQ(spaces.help, "Run `seqvet fix <file>` to convert spaces to tabs");
  const auto& count = report.diagnostics[1];
  EXPECT_FALSE(count.auto_fixable());
  // The doubled backslashes make the help show a backslash and a t where a tab belongs, instead of
  // a real tab.
  EXPECT_EQ(count.help,
            "Format: seqid\\tsource\\ttype\\tstart\\tend\\tscore\\tstrand\\tphase\\tattributes");
  const auto& start = report.diagnostics[2];
  EXPECT_EQ(start.code(), "GFF004");
  EXPECT_EQ(start.help, "GFF/GTF coordinates are 1-based. Change start to >= 1");
  const auto& strand = report.diagnostics[3];
  EXPECT_EQ(strand.severity, Severity::Warning);
  EXPECT_FALSE(strand.auto_fixable());
  const auto& cds_phase = report.diagnostics[4];
  EXPECT_EQ(cds_phase.severity, Severity::Error);
  EXPECT_EQ(cds_phase.help,
            "The GFF3 spec requires phase 0, 1, or 2 for all CDS features ('.' is not accepted)");
  // A phase fault weighs differently by type: a CDS without a phase is an error, a phase on
  // another feature a warning.
  const auto& other_phase = report.diagnostics[6];
  EXPECT_EQ(other_phase.severity, Severity::Warning);
  // Findings 3 and 6 are the two warnings, so a total of five errors also pins the severity of 1,
  // 2 and 5, which is not asserted on its own.
  EXPECT_EQ(report.errors, 5u);
  EXPECT_EQ(report.warnings, 2u);
}

TEST(GffLinterTest, CommentsDirectivesAndBlankLinesAreSkipped) {
  CheckOptions options;
  options.max_errors = 1;
  const FileReport report = lint_gff3_file(
      "##gff-version 3\n"
      "##sequence-region chr1 1 1000\n"
      "# a comment\n"
      "\n"
      "#!genome-build x\n"
      "chr1\tsrc\tgene\t1\t100\t.\t+\t.\tID=g1\n"
      "###\n"
      "chr1\tsrc\tgene\t0\t100\t.\t+\t.\tID=g2\n"
      "chr1\tsrc\tgene\t0\t100\t.\t+\t.\tID=g3\n",
      options);
  EXPECT_EQ(rows(report), (std::vector<Row>{{"GFF004", 8, 15}}));
  // Comments, directives and the blank line give no findings but still count as scanned lines,
  // which keeps the numbers those of the file.
  EXPECT_EQ(report.lines_scanned, 8u);
}

// A ### line closes a block: a parent must stand in the same block as its child, before or after
// it, and an ID may not be used again beyond it. Lines are counted without the version line, so in
// 'parent before ###' the gene is 1, the ### is 2 and the mRNA that finds no parent is 3.
TEST(GffLinterTest, FeaturesAndTheirParents) {
  const std::string gene = "chr1\tsrc\tgene\t1\t100\t.\t+\t.\tID=g1\n";
  const std::string mrna = "chr1\tsrc\tmRNA\t1\t100\t.\t+\t.\tID=m1;Parent=g1\n";
  // Differs from `mrna` in the seqid alone, so a GFF017 can be put down to that.
  const std::string mrna_on_chr2 = "chr2\tsrc\tmRNA\t1\t100\t.\t+\t.\tID=m1;Parent=g1\n";
  struct Case {
    std::string name;
    std::string records;
    std::vector<Row> expected;
  };
  // Column 1 goes with faults that show from the line itself and those before it. Where the linter
  // must first see later lines or the end of the block or file, as with a parent that has not
  // turned up yet, the row has no column.
  const Case kCases[] = {
      {"parent first", gene + mrna, {}},
      {"parent later", mrna + gene, {}},
      {"parent nowhere", mrna, {{"GFF011", 1, std::nullopt}}},
      {"parent before ###", gene + "###\n" + mrna, {{"GFF011", 3, std::nullopt}}},
      {"parent after ###", mrna + "###\n" + gene, {{"GFF011", 1, std::nullopt}}},
      {"own parent", "chr1\tsrc\tgene\t1\t100\t.\t+\t.\tID=g1;Parent=g1\n", {{"GFF011", 1, 1}}},
      {"parent on another seqid", gene + mrna_on_chr2, {{"GFF017", 2, 1}}},
      {"parent later on another seqid", mrna_on_chr2 + gene, {{"GFF017", 1, std::nullopt}}},
      {"one feature on two lines", gene + gene, {}},
      {"one ID on two seqids",
       gene + "chr2\tsrc\tgene\t1\t100\t.\t+\t.\tID=g1\n",
       {{"GFF012", 2, 1}}},
      {"one ID for two types",
       gene + "chr1\tsrc\tmRNA\t1\t100\t.\t+\t.\tID=g1\n",
       {{"GFF012", 2, 1}}},
      {"one ID across ###", gene + "###\n" + gene, {{"GFF012", 3, 1}}},
      {"derived from nothing",
       "chr1\tsrc\tgene\t1\t100\t.\t+\t.\tID=g2;Derives_from=x\n",
       {{"GFF011", 1, std::nullopt}}},
  };
  // Repeating an ID is no fault by itself, as 'one feature on two lines' shows; it becomes GFF012
  // when the seqid, the type or the block differs.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rows(lint_gff3(c.records)), c.expected);
  }
}

TEST(GffLinterTest, AttributesVersionAndRegions) {
  // The first eight columns and their tabs take 26 bytes, so the attributes begin at byte 27.
  // GFF010 points there even when the faulty piece stands further on, as Name does in
  // 'ID=g1;Name'.
  const std::string record = "chr1\tsrc\tgene\t1\t100\t.\t+\t.\t";
  struct Case {
    std::string name;
    std::string file;
    std::vector<Row> expected;
  };
  // The record spans 1 to 100. Against a region of 1 to 50 it gives GFF013, but once a region
  // feature says Is_circular=true the same span is accepted, since a feature on a circular
  // sequence may run past its end. The bad score is at byte 21, after 14 + 2 + 4 bytes.
  const Case kCases[] = {
      {"no version line", record + "ID=g1\n", {{"GFF009", 1, 1}}},
      {"version 2", "##gff-version 2\n" + record + "ID=g1\n", {{"GFF009", 1, 1}}},
      {"version 3.1.26", "##gff-version 3.1.26\n" + record + "ID=g1\n", {}},
      {"a second version line",
       "##gff-version 3\n" + record + "ID=g1\n##gff-version 3\n",
       {{"GFF009", 3, 1}}},
      {"tag without =", "##gff-version 3\n" + record + "ID=g1;Name\n", {{"GFF010", 2, 27}}},
      {"two = in a pair", "##gff-version 3\n" + record + "Name=a=b\n", {{"GFF010", 2, 27}}},
      {"empty value", "##gff-version 3\n" + record + "ID=\n", {{"GFF010", 2, 27}}},
      {"repeated tag", "##gff-version 3\n" + record + "ID=a;ID=b\n", {{"GFF010", 2, 27}}},
      {"reserved upper-case tag", "##gff-version 3\n" + record + "Gene=x\n", {{"GFF010", 2, 27}}},
      {"Target with three entries",
       "##gff-version 3\n" + record + "Target=t 1 5;gap_count=0\n",
       {}},
      {"Target range inverted",
       "##gff-version 3\n" + record + "Target=t 5 1\n",
       {{"GFF010", 2, 27}}},
      {"dot beside attributes", "##gff-version 3\n" + record + ".;ID=g1\n", {{"GFF010", 2, 27}}},
      {"feature beyond its region",
       "##gff-version 3\n##sequence-region chr1 1 50\n" + record + "ID=g1\n",
       {{"GFF013", 3, 1}}},
      {"circular region",
       "##gff-version 3\n##sequence-region chr1 1 50\n" +
           std::string("chr1\tsrc\tregion\t1\t50\t.\t+\t.\tIs_circular=true\n") + record +
           "ID=g1\n",
       {}},
      {"region declared twice",
       "##gff-version 3\n##sequence-region chr1 1 500\n##sequence-region chr1 1 500\n",
       {{"GFF014", 3, 1}}},
      {"region after features",
       "##gff-version 3\n" + record + "ID=g1\n##sequence-region chr1 1 500\n",
       {{"GFF014", 3, 1}}},
      {"malformed region", "##gff-version 3\n##sequence-region chr1 x 500\n", {{"GFF014", 2, 1}}},
      {"score not a number",
       "##gff-version 3\nchr1\tsrc\tgene\t1\t100\tx\t+\t.\tID=g1\n",
       {{"GFF015", 2, 21}}},
      {"empty file", "", {{"GFF009", 1, 1}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The cases bring their own version line or leave it out on purpose, so they must not go
    // through lint_gff3, which would add one and shift the line numbers.
    EXPECT_EQ(rows(lint_gff3_file(c.file)), c.expected);
  }
}

// A gene line passes with a gene_id alone, while an exon needs a transcript_id as well. An empty
// gene_id counts as none and gives the same message as a missing one.
TEST(GffLinterTest, GtfGeneAndTranscriptIds) {
  const std::string exon = "chr1\tsrc\texon\t1\t100\t.\t+\t.\t";
  const std::string gene = "chr1\tsrc\tgene\t1\t100\t.\t+\t.\t";
  struct Case {
    std::string name;
    std::string file;
    // Unlike in RecordCase, an empty list is compared too and means that the file must give no
    // finding.
    std::vector<std::string> messages;
  };
  const Case kCases[] = {
      {"Ensembl gene line without transcript_id", gene + "gene_id \"g1\"; gene_name \"A\";\n", {}},
      {"exon with both", exon + "gene_id \"g1\"; transcript_id \"t1\"; exon_number 1;\n", {}},
      {"no gene_id",
       exon + "transcript_id \"t1\";\n",
       {"GTF feature of type 'exon' has no gene_id"}},
      {"empty gene_id",
       exon + "gene_id \"\"; transcript_id \"t1\";\n",
       {"GTF feature of type 'exon' has no gene_id"}},
      {"no transcript_id",
       exon + "gene_id \"g1\";\n",
       {"GTF feature of type 'exon' has no transcript_id"}},
      {"attribute without value",
       gene + "gene_id \"g1\"; gene_name;\n",
       {"Malformed attribute 'gene_name': it is not a key and a value"}},
      {"gene on two strands",
       gene + "gene_id \"g1\";\nchr1\tsrc\tgene\t1\t100\t.\t-\t.\tgene_id \"g1\";\n",
       {"gene_id 'g1' is used again on another strand ('-')"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const FileReport report = lint_bytes(FileFormat::Gtf, c.file, {}, ".gtf");
    std::vector<std::string> messages;
    for (const Diagnostic& d : report.diagnostics) messages.push_back(d.message.text());
    EXPECT_EQ(messages, c.messages);
  }
}

// The section may start with a ##FASTA line or straight with a '>' header; both ways are tried,
// and line numbers run on from the feature lines.
TEST(GffLinterTest, FastaSectionIsCheckedAsFasta) {
  const std::string features =
      "##gff-version 3\n"
      "chr1\tsrc\tgene\t1\t100\t.\t+\t.\tID=g1\n";
  // As Prokka and Bakta write it: clean.
  const FileReport clean = lint_gff3_file(features + "##FASTA\n>chr1 a description\nACGT\nAC\n");
  EXPECT_EQ(rows(clean), std::vector<Row>{});
  // Two lines of features, the ##FASTA line, the header and two sequence lines make 6.
  EXPECT_EQ(clean.lines_scanned, 6u);
  // FASTA rules, with the file's line numbers; a header line alone also starts the section.
  const FileReport faulty = lint_gff3_file(features + ">chr1\nAC1T\n>chr1\n>chr2\nACGT\nACGTA\n");
  EXPECT_EQ(rows(faulty),
            (std::vector<Row>{{"FA006", 4, 3}, {"FA003", 5, 2}, {"FA004", 5, 1}, {"FA007", 8, 1}}));
  EXPECT_EQ(rows(lint_gff3_file(features + "##FASTA\nACGT\n")),
            (std::vector<Row>{{"FA001", 4, 1}}));
}

// The start 0 already meets the limit of one, yet the phase of the same CDS record is still
// reported. The limit takes effect between records, so the second one, which also starts at 0,
// adds nothing.
TEST(GffLinterTest, ErrorLimitLetsTheWholeRecordFinish) {
  CheckOptions options;
  options.max_errors = 1;
  const FileReport report = lint_gff3(
      "chr1\tsrc\tCDS\t0\t100\t.\t+\t.\t\n"
      "chr1\tsrc\tgene\t0\t100\t.\t+\t.\t\n",
      options);
  EXPECT_EQ(rows(report), (std::vector<Row>{{"GFF004", 1, 14}, {"GFF007", 1, std::nullopt}}));
  // The linter itself counts 2 lines here; lint_gff3 has taken off the version line.
  EXPECT_EQ(report.lines_scanned, 1u);
}

// One record is made for each seqid. `message` and `help` belong to the first finding and stay
// empty when `expected` is empty, as they are not compared then.
struct NamingCase {
  std::string name;
  std::vector<std::string> seqids;
  // With no style the names are compared with each other; with one, they are held against that
  // style.
  std::optional<ChrStyle> expected_style;
  std::vector<Row> expected;
  std::string message;
  std::string help;
};

// One row is expected for the whole input, not one for each name: in MixedStyles '2' and 'chr3'
// add no second row, and in ExpectedEnsembl 'chr2' adds none after 'chr1'. GL000192.1 is no mix
// beside '1' and '2', yet it fails when Ucsc is requested.
const NamingCase kNamingCases[] = {
    {"MixedStyles",
     {"chr1", "1", "2", "chr3"},
     std::nullopt,
     {{"GFF008", 2, 1}},
     "Inconsistent chromosome naming: seqid '1' mixes with previously seen contig styles",
     "Run `seqvet fix --chr-style ucsc <file>` (or --chr-style ensembl) to standardize"},
    {"SpecialNamesDoNotMix", {"1", "GL000192.1", "2"}, std::nullopt, {}, "", ""},
    // Issue 12: empty seqids are checked before any other name was.
    {"EmptySeqidsExpectedUcsc",
     {"", ""},
     ChrStyle::Ucsc,
     {{"GFF008", 1, 1}},
     "Seqid '' does not match requested Ucsc style",
     "Run `seqvet fix --chr-style ucsc <file>` to convert seqid names"},
    {"ExpectedUcscCatchesSpecialName",
     {"chr1", "GL000192.1", "chr2"},
     ChrStyle::Ucsc,
     {{"GFF008", 2, 1}},
     "Seqid 'GL000192.1' does not match requested Ucsc style",
     "Run `seqvet fix --chr-style ucsc <file>` to convert seqid names"},
    {"ExpectedEnsembl",
     {"chr1", "chr2"},
     ChrStyle::Ensembl,
     {{"GFF008", 1, 1}},
     "Seqid 'chr1' does not match requested Ensembl style",
     "Run `seqvet fix --chr-style ensembl <file>` to convert seqid names"},
};

TEST(GffLinterTest, NamingStyle) {
  for (const auto& c : kNamingCases) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    // The records differ in the seqid alone and have an empty attributes column, so no rule about
    // IDs adds rows of its own.
    for (const auto& seqid : c.seqids) bytes += seqid + "\tsrc\tgene\t1\t100\t.\t+\t.\t\n";
    CheckOptions options;
    options.chr_style = c.expected_style;
    const FileReport report = lint_gff3(bytes, options);
    ASSERT_EQ(rows(report), c.expected);
    if (c.expected.empty()) continue;
    const auto& d = report.diagnostics[0];
    EXPECT_EQ(d.message, c.message);
    EXPECT_EQ(d.help, c.help);
    // Holds both for names that mix and for names that miss a requested style.
    EXPECT_EQ(d.severity, Severity::Warning);
    EXPECT_TRUE(d.auto_fixable());
  }
}

// Issue 12: GTF gives start and stop codons a frame; GFF3 does not.
TEST(GffLinterTest, CodonFramesByFormat) {
  struct Case {
    std::string_view type, phase;
    // Whether GFF007 is expected in each format. The two differ just for a start or stop codon
    // with phase 0, 1 or 2.
    bool gff3_warns, gtf_warns;
  };
  // Types match in upper or lower case but as whole names: START_CODON may carry a frame in GTF,
  // start_codons may not. Phases match whole too, so '00' is refused although '0' is accepted.
  constexpr Case kCases[] = {
      {"start_codon", "0", true, false},  {"stop_codon", "1", true, false},
      {"START_CODON", "2", true, false},  {"Stop_Codon", "2", true, false},
      {"start_codon", ".", false, false}, {"start_codon", "3", true, true},
      {"stop_codon", "", true, true},     {"stop_codon", "00", true, true},
      {"start_codons", "0", true, true},  {"exon", "0", true, true},
  };
  for (const auto& c : kCases) {
    // Ends in a tab, so that each format can append attributes its own rules accept and the phase
    // stays the one thing under test.
    const std::string columns =
        "chr1\tsrc\t" + std::string(c.type) + "\t1\t3\t.\t+\t" + std::string(c.phase) + "\t";
    SCOPED_TRACE(columns);
    for (const auto format : {FileFormat::Gff3, FileFormat::Gtf}) {
      const FileReport report =
          format == FileFormat::Gff3
              ? lint_gff3(columns + "ID=g\n")
              : lint_bytes(format, columns + "gene_id \"g\"; transcript_id \"t\";\n", {}, ".txt");
      const bool warns = format == FileFormat::Gtf ? c.gtf_warns : c.gff3_warns;
      std::vector<Row> expected =
          warns ? std::vector<Row>{{"GFF007", 1, std::nullopt}} : std::vector<Row>{};
      // A phase outside 0 1 2 . is also one that parsers refuse.
      const bool refused = !(c.phase == "." || c.phase == "0" || c.phase == "1" || c.phase == "2");
      // A stop codon with phase '00' gives GFF007 and then GFF018; an exon with phase '0' gives
      // GFF007 alone, since '0' is a phase that parsers take.
      if (refused) expected.push_back({"GFF018", 1, 1});
      ASSERT_EQ(rows(report), expected);
      if (!warns) continue;
      EXPECT_EQ(report.diagnostics[0].severity, Severity::Warning);
      EXPECT_EQ(
          report.diagnostics[0].message,
          "Non-CDS feature has phase '" + std::string(c.phase) + "' in column 8 (expected '.')");
    }
  }
  // The CDS rule is the same in both formats: '.' is an error.
  const FileReport gtf_cds = lint_bytes(
      FileFormat::Gtf, "chr1\tsrc\tCDS\t1\t3\t.\t+\t.\tgene_id \"g\"; transcript_id \"t\";\n");
  ASSERT_EQ(rows(gtf_cds), (std::vector<Row>{{"GFF007", 1, std::nullopt}}));
  EXPECT_EQ(gtf_cds.diagnostics[0].severity, Severity::Error);
}

// Codes of the rules that only one of the two formats has: the GFF3 version line, attributes,
// IDs and regions; the GTF gene and transcript IDs.
bool is_format_specific(std::string_view code) {
  // Plain string order works because the codes compared have the same length: GFF009 to GFF017
  // fall inside, GFF018 comes after them, and so does GLB001, as 'L' sorts after 'F'.
  return code >= "GFF009" && code <= "GFF017" && code.starts_with("GFF");
}

// Keeps the order of the report. The pointers lead into `report`, which must outlive the result
// and keep its diagnostics in place.
std::vector<const Diagnostic*> shared_rule_findings(const FileReport& report) {
  std::vector<const Diagnostic*> findings;
  for (const Diagnostic& d : report.diagnostics) {
    if (!is_format_specific(d.code())) findings.push_back(&d);
  }
  return findings;
}

TEST(GffLinterTest, Gff3AndGtfGiveIdenticalDiagnosticsForTheRulesTheyShare) {
  const std::string bytes =
      "#!comment\r\n"
      "chr1\tsrc\tCDS\tx\t100\t.\tx\t.\tgene_id \"g\";\r\n"
      "1\tsrc\texon\t10\t5\t.\t+\t2\tgene_id \"g\";\n"
      "chr1 src gene 1 100 . + . x\n"
      "\xff\n";
  const FileReport gff3 = lint_bytes(FileFormat::Gff3, bytes, {}, ".gff3");
  const FileReport gtf = lint_bytes(FileFormat::Gtf, bytes, {}, ".gtf");
  EXPECT_EQ(gff3.format, FileFormat::Gff3);
  EXPECT_EQ(gtf.format, FileFormat::Gtf);
  const auto shared_gff3 = shared_rule_findings(gff3);
  const auto shared_gtf = shared_rule_findings(gtf);
  // GFF3 gives 13 rows, of which GFF009 and two GFF010 are its own, leaving 10. Fixing the number
  // also keeps the loop below from passing on two empty lists.
  ASSERT_EQ(shared_gff3.size(), 10u);
  ASSERT_EQ(shared_gff3.size(), shared_gtf.size());
  for (std::size_t i = 0; i < shared_gff3.size(); ++i) {
    const auto& a = *shared_gff3[i];
    const auto& b = *shared_gtf[i];
    SCOPED_TRACE(a.code());
    EXPECT_EQ(a.code(), b.code());
    EXPECT_EQ(a.severity, b.severity);
    EXPECT_EQ(a.message.text(), b.message.text());
    EXPECT_EQ(a.help, b.help);
    EXPECT_EQ(a.line_number, b.line_number);
    EXPECT_EQ(a.col_number, b.col_number);
    EXPECT_EQ(a.line_content, b.line_content);
    EXPECT_EQ(a.auto_fixable(), b.auto_fixable());
  }
  EXPECT_EQ(rows(gff3), (std::vector<Row>{{"GLB001", 1, 10},
                                          {"GFF009", 1, 1},
                                          {"GFF003", 2, 14},
                                          {"GFF006", 2, std::nullopt},
                                          {"GFF007", 2, std::nullopt},
                                          {"GFF018", 2, 1},
                                          {"GFF010", 2, 26},
                                          {"GFF008", 3, 1},
                                          {"GFF005", 3, 12},
                                          {"GFF007", 3, std::nullopt},
                                          {"GFF010", 3, 23},
                                          {"GFF002", 4, 5},
                                          {"GLB003", 5, std::nullopt}}));
  // GTF's own rule: the features of a transcript name it.
  EXPECT_EQ(rows(gtf).size(), 13u);  // and gene_id g on two seqids
  EXPECT_EQ(gtf.diagnostics[5].message, "GTF feature of type 'CDS' has no transcript_id");
  EXPECT_EQ(gtf.diagnostics[9].message, "GTF feature of type 'exon' has no transcript_id");
}

}  // namespace
}  // namespace seqvet
