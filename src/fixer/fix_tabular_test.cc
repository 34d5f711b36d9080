/*
 * Checks fix_tabular by comparing both the bytes it writes and the counters it leaves in FixStats.
 * Table rows hold one input each and go through testing::transform_bytes, which puts the input in
 * a scratch file, runs the fix and reads the output file back. Two further tests cover what the
 * rows cannot express: the count of lines read, and the GFF3 sequence section, which depends on
 * the last argument of fix_tabular. Output and counters are checked together because a repair can
 * be right in the bytes and still be reported wrongly.
 */
#include "fixer/fix_tabular.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fixer/fix_test_util.h"

namespace seqvet {
namespace {

// Gff stands for neither VCF nor BED: the table passes false for both flags and leaves is_gff3 at
// its default, so these rows never reach the copying of a sequence section.
enum class Kind { Vcf, Bed, Gff };

// Rows use designated initializers, which must follow the order of declaration, so a new field has
// to be placed where the rows that set it can name it in order. Fields a row leaves out keep their
// defaults and are still checked: a counter that is not named must stay 0.
struct TabularCase {
  std::string name;
  Kind kind;
  std::string input;
  std::string expected;
  // A record without any TAB counts even when its bytes do not change: the lone "chr1" in the row
  // with unparseable positions accounts for that row's 1.
  std::uint64_t delimiter_lines = 0;
  // Stays 0 when fix_line_endings is off, even for a record that loses its CR because its spaces
  // became TABs. A dropped blank record that ended in CR LF does count.
  std::uint64_t crlf_lines = 0;
  // Counts renamed header lines as well as records: the Ensembl row reaches 3 with one ##contig
  // line, chr1 and chrM, while X already fits and adds nothing.
  std::uint64_t converted_contigs = 0;
  bool fix_delimiters = true;
  bool fix_line_endings = true;
  bool sort = false;
  std::optional<ChrStyle> chr_style = std::nullopt;
  // Records that come before their predecessor in coordinate order, counted here with sort and in
  // unsorted_records without it. The comparison is with the line just before, not with the highest
  // seen: for chr2:5, chr1:3, chr1:2, chr1:9, 1:9 the count is 2, for chr1:3 and chr1:2. The last
  // one ties, as 1 and chr1 have equal keys.
  std::uint64_t sorted_records = 0;
  std::uint64_t unsorted_records = 0;
  // Expected only where names such as 1 and chr1 meet and no chr_style is given; with a style the
  // names are made uniform, so there is nothing to note.
  bool mixed_contig_styles = false;
};

// The sort rows fix the whole order: numbered contigs by value (chr2 before chr10), then X, then
// M; within a contig by position, with a missing or unparseable position last; ties in input
// order. Header lines found among the records move ahead of them, as ##late=header does. For
// undecodable input, each of the bytes FF and FE yields its own replacement character.
const TabularCase kTabularCases[] = {
    {.name = "crlf converted and counted",
     .kind = Kind::Vcf,
     .input = "##fileformat=VCFv4.2\r\n#CHROM\tPOS\r\nchr1\t5\r\n",
     .expected = "##fileformat=VCFv4.2\n#CHROM\tPOS\nchr1\t5\n",
     .crlf_lines = 3},
    {.name = "crlf kept without line-end repair except on white-space records",
     .kind = Kind::Vcf,
     .input = "#CHROM\tPOS\r\nchr1\t5\r\nchr1 7\r\n",
     .expected = "#CHROM\tPOS\r\nchr1\t5\r\nchr1\t7\n",
     .delimiter_lines = 1,
     .fix_line_endings = false,
     .unsorted_records = 1},
    {.name = "single spaces become tabs",
     .kind = Kind::Vcf,
     .input = "chr1 100 . A T\nchr1\t200\t.\tA\tT\n",
     .expected = "chr1\t100\t.\tA\tT\nchr1\t200\t.\tA\tT\n",
     .delimiter_lines = 1},
    {.name = "unicode white space separates fields",
     .kind = Kind::Bed,
     .input = "chr1\xC2\xA0 0\u3000"
              "10\n",
     .expected = "chr1\t0\t10\n",
     .delimiter_lines = 1},
    {.name = "record with a tab among spaces is left alone",
     .kind = Kind::Vcf,
     .input = "chr1  100\t. A  T\n",
     .expected = "chr1  100\t. A  T\n"},
    {.name = "no delimiter repair leaves spaces",
     .kind = Kind::Bed,
     .input = "chr1 0 10\n",
     .expected = "chr1 0 10\n",
     .fix_delimiters = false},
    {.name = "vcf chrom header repaired",
     .kind = Kind::Vcf,
     .input = "##fileformat=VCFv4.2\n#CHROM  POS ID \n",
     .expected = "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\n",
     .delimiter_lines = 1},
    {.name = "chrom header of bed left alone",
     .kind = Kind::Bed,
     .input = "#CHROM  POS ID\n",
     .expected = "#CHROM  POS ID\n"},
    {.name = "chrom header of gff left alone",
     .kind = Kind::Gff,
     .input = "#CHROM  POS ID\n",
     .expected = "#CHROM  POS ID\n"},
    {.name = "blank records dropped",
     .kind = Kind::Vcf,
     .input = "chr1\t1\n\n  \t \r\nchr1\t2\n",
     .expected = "chr1\t1\nchr1\t2\n",
     .crlf_lines = 1},
    {.name = "ucsc style converts records but not headers",
     .kind = Kind::Bed,
     .input = "track name=x 1\n1\t0\t10\nchr2\t0\t10\n",
     .expected = "track name=x 1\nchr1\t0\t10\nchr2\t0\t10\n",
     .converted_contigs = 1,
     .chr_style = ChrStyle::Ucsc},
    {.name = "ensembl style renames records and the contig header lines",
     .kind = Kind::Vcf,
     .input = "##contig=<ID=chr1,length=9>\n##contig=<ID=X>\n##INFO=<ID=chr1>\nchr1\t5\nchrM\t7\n"
              "X\t1\n",
     .expected = "##contig=<ID=1,length=9>\n##contig=<ID=X>\n##INFO=<ID=chr1>\n1\t5\nMT\t7\nX\t1\n",
     .converted_contigs = 3,
     .chr_style = ChrStyle::Ensembl,
     .unsorted_records = 1},
    {.name = "ucsc style renames the sequence regions of gff",
     .kind = Kind::Gff,
     .input = "##gff-version 3\n##sequence-region 1 1 900\n1\tsrc\tgene\t1\t4\n",
     .expected = "##gff-version 3\n##sequence-region chr1 1 900\nchr1\tsrc\tgene\t1\t4\n",
     .converted_contigs = 2,
     .chr_style = ChrStyle::Ucsc},
    {.name = "records out of order counted for a note",
     .kind = Kind::Vcf,
     .input = "chr2\t5\nchr1\t3\nchr1\t2\nchr1\t9\n1\t9\n",
     .expected = "chr2\t5\nchr1\t3\nchr1\t2\nchr1\t9\n1\t9\n",
     .unsorted_records = 2,
     .mixed_contig_styles = true},
    {.name = "records out of order counted as sorted",
     .kind = Kind::Bed,
     .input = "chr2\t5\t6\nchr1\t3\t4\nchr1\t2\t3\n",
     .expected = "chr1\t2\t3\nchr1\t3\t4\nchr2\t5\t6\n",
     .sort = true,
     .sorted_records = 2},
    {.name = "gff order neither counted nor noted",
     .kind = Kind::Gff,
     .input = "chr2\tsrc\tgene\t5\t9\nchr1\tsrc\tgene\t1\t4\n",
     .expected = "chr2\tsrc\tgene\t5\t9\nchr1\tsrc\tgene\t1\t4\n"},
    {.name = "mixed styles not noted when a style is given",
     .kind = Kind::Bed,
     .input = "1\t0\t1\nchr2\t0\t1\n",
     .expected = "chr1\t0\t1\nchr2\t0\t1\n",
     .converted_contigs = 1,
     .chr_style = ChrStyle::Ucsc},
    {.name = "sort by contig then position with unparseable last",
     .kind = Kind::Vcf,
     .input = "##fileformat=VCFv4.2\nchr10\t1\nchr2\t9\nchr1\t5\n##late=header\nchr1\t.\n"
              "chr1\t3\nchr1\n",
     .expected = "##fileformat=VCFv4.2\n##late=header\nchr1\t3\nchr1\t5\nchr1\t.\nchr1\n"
                 "chr2\t9\nchr10\t1\n",
     .delimiter_lines = 1,
     .sort = true,
     .sorted_records = 3},
    {.name = "sort keeps equal keys in input order and sorts converted names",
     .kind = Kind::Bed,
     .input = "browser position chr1\n2\t0\tb\nchr1\t7\ta\n1\t7\tc\nchr2\t0\td\n",
     .expected = "browser position chr1\nchr1\t7\ta\nchr1\t7\tc\nchr2\t0\tb\nchr2\t0\td\n",
     .converted_contigs = 2,
     .sort = true,
     .chr_style = ChrStyle::Ucsc,
     .sorted_records = 1},
    {.name = "sort treats names with equal keys as one contig",
     .kind = Kind::Vcf,
     .input = "1\t5\tw\nchr1\t3\tx\nX\t1\ty\nChr1\t3\tz\n01\t1\tv\nchrM\t2\tu\nMT\t1\tt\n",
     .expected = "01\t1\tv\nchr1\t3\tx\nChr1\t3\tz\n1\t5\tw\nX\t1\ty\nMT\t1\tt\nchrM\t2\tu\n",
     .sort = true,
     .sorted_records = 4,
     .mixed_contig_styles = true},
    {.name = "gff order unchanged with sort",
     .kind = Kind::Gff,
     .input = "chr2\tsrc\tgene\t5\t9\nchr1\tsrc\tgene\t1\t4\n",
     .expected = "chr2\tsrc\tgene\t5\t9\nchr1\tsrc\tgene\t1\t4\n",
     .sort = true},
    {.name = "missing final line feed added",
     .kind = Kind::Vcf,
     .input = "chr1\t1",
     .expected = "chr1\t1\n"},
    {.name = "invalid utf8 replaced",
     .kind = Kind::Bed,
     .input = "chr1\t0\t10\tn\xFF\xFEm\n",
     .expected = "chr1\t0\t10\tn\xEF\xBF\xBD\xEF\xBF\xBDm\n"},
};

TEST(FixTabularTest, Table) {
  for (const TabularCase& c : kTabularCases) {
    // The checks below do not stop the loop, so one run can report several rows; the trace tells
    // which row a failure belongs to.
    SCOPED_TRACE(c.name);
    FixOptions options;
    options.fix_delimiters = c.fix_delimiters;
    options.fix_line_endings = c.fix_line_endings;
    options.sort = c.sort;
    options.chr_style = c.chr_style;
    // Created anew for each row, so that no count carries over into the next one.
    FixStats stats;
    const std::string output = testing::transform_bytes(c.input, [&](auto& source, auto& writer) {
      return fix_tabular(source, writer, options, stats, c.kind == Kind::Vcf, c.kind == Kind::Bed);
    });
    EXPECT_EQ(output, c.expected);
    EXPECT_EQ(stats.delimiter_lines, c.delimiter_lines);
    EXPECT_EQ(stats.crlf_lines, c.crlf_lines);
    EXPECT_EQ(stats.converted_contigs, c.converted_contigs);
    EXPECT_EQ(stats.sorted_records, c.sorted_records);
    EXPECT_EQ(stats.unsorted_records, c.unsorted_records);
    EXPECT_EQ(stats.mixed_contig_styles, c.mixed_contig_styles);
  }
}

// The four lines are a header, a blank, a record and another blank. Blank records are dropped from
// the output but must still be counted as read.
TEST(FixTabularTest, CountsEveryLineRead) {
  FixStats stats;
  testing::transform_bytes("#h\n\nchr1\t1\n\n", [&](auto& source, auto& writer) {
    return fix_tabular(source, writer, FixOptions{}, stats, true, false);
  });
  EXPECT_EQ(stats.lines_read, 4u);
}

}  // namespace
}  // namespace seqvet

namespace seqvet {
namespace {

// The sequence section of a GFF3 file is left byte for byte as it is, CR LF ends, spaces and
// undecodable bytes included; only the features before it are repaired.
TEST(FixTabularTest, Gff3SequenceSectionIsCopiedAsItIs) {
  // Has spaces and a CR LF end, so it adds exactly one to delimiter_lines and one to crlf_lines;
  // whatever exceeds that comes from the section after it.
  const std::string features = "chr1 src gene 1 10 . + . ID=g1\r\n";
  const std::string fixed_features = "chr1\tsrc\tgene\t1\t10\t.\t+\t.\tID=g1\n";
  for (const std::string& section :
       {std::string("##FASTA\r\n>chr1 a description\r\nAC GT\r\n\xFF\n\nACGT"),
        std::string(">chr1 a description\r\nAC GT\nacgt\n")}) {
    SCOPED_TRACE(section);
    FixOptions options;
    FixStats stats;
    const std::string output =
        testing::transform_bytes(features + section, [&](auto& source, auto& writer) {
          return fix_tabular(source, writer, options, stats, false, false, true);
        });
    // The expected text cuts 9 bytes from such a section, the 7 of "##FASTA" plus CR LF, and puts
    // the repaired line in their place.
    const bool directive = section.starts_with("##FASTA");
    // The ##FASTA line is a directive of the features: its line end is repaired.
    const std::string expected =
        fixed_features + (directive ? "##FASTA\n" + section.substr(9) : section);
    EXPECT_EQ(output, expected);
    // Two with the directive, the feature line and ##FASTA itself. The CR LF ends further down the
    // section must not be counted, nor may the space in "AC GT" raise delimiter_lines.
    EXPECT_EQ(stats.crlf_lines, directive ? 2u : 1u);
    EXPECT_EQ(stats.delimiter_lines, 1u);
  }
  // GTF has no sequence section: a '>' line is a record like any other.
  FixStats stats;
  const std::string gtf = testing::transform_bytes(">chr1 x\n", [&](auto& source, auto& writer) {
    return fix_tabular(source, writer, FixOptions{}, stats, false, false, false);
  });
  EXPECT_EQ(gtf, ">chr1\tx\n");
}

}  // namespace
}  // namespace seqvet
