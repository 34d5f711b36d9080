/*
 * Lints small VCF, BED, GFF3, GTF and SAM texts against a reference of three contigs and compares
 * the findings with expected rows of rule, line and column. The suite writes that reference twice,
 * as bases and as sizes, and the fixture's lint hands one of them, or null, to lint_bytes through
 * the options. Contig names and lengths can be checked with either; comparing REF bases or an M5
 * needs the FASTA.
 */
#include "linters/reference_contigs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "linters/lint_test_util.h"

namespace seqvet {
namespace {

using testing::lint_bytes;
using testing::Row;
using testing::rows;

// chr1 has 24 bases over three lines: N at 9 and 10, R at 11, Y at 12, lower-case acgt at 13 to
// 16. chr2 has 10 bases and MT has 4.
constexpr std::string_view kReference =
    ">chr1\nACGTACGTNN\nRYacgtACGT\nGGGG\n>chr2\nTTTTTTTTTT\n>MT\nACGT\n";

// The reference genome above, as a FASTA (bases) or as sizes only.
class ReferenceLintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const auto dir = std::filesystem::temp_directory_path();
    // The process id keeps test processes running at the same time from writing the same file.
    fasta_path_ = (dir / ("seqvet_reference_" + std::to_string(::getpid()) + ".fa")).string();
    // The temporary stream closes at the end of the statement, so the bases are written out before
    // open_fasta reads them.
    std::ofstream(fasta_path_) << kReference;
    fasta_ = std::move(*ReferenceGenome::open_fasta(fasta_path_));
    sizes_path_ = fasta_path_ + ".sizes";
    // The same names and lengths as in kReference, so that both genomes give the same findings on
    // them.
    std::ofstream(sizes_path_) << "chr1\t24\nchr2\t10\nMT\t4\n";
    sizes_ = std::move(*ReferenceGenome::open_sizes(sizes_path_));
  }
  static void TearDownTestSuite() {
    fasta_.reset();
    sizes_.reset();
    std::filesystem::remove(fasta_path_);
    std::filesystem::remove(sizes_path_);
  }

  static FileReport lint(FileFormat format, const std::string& text, const ReferenceGenome* genome,
                         std::uint64_t max_errors = 50) {
    CheckOptions options;
    options.genome = genome;
    options.max_errors = max_errors;
    return lint_bytes(format, text, options);
  }

  static inline std::string fasta_path_;
  static inline std::string sizes_path_;
  static inline std::unique_ptr<ReferenceGenome> fasta_;
  static inline std::unique_ptr<ReferenceGenome> sizes_;
};

constexpr std::string_view kVcfHeader =
    "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";

std::string vcf(std::string_view records) { return std::string(kVcfHeader) + std::string(records); }

TEST_F(ReferenceLintTest, VcfRecordsAgainstTheReference) {
  // Column 6 is POS after a four-letter contig, and column 10 is REF after a one-digit POS. chr1:2
  // holds CGTA, which CGTT does not match. A REF of two bases at 24 ends at 24 + 2 - 1 = 25, past
  // the length 24. Contig 2 after chr3 also mixes naming styles, hence VCF005 beside VCF028.
  const struct {
    std::string_view name;
    std::string records;
    std::vector<Row> expected;
    std::vector<Row> expected_with_sizes;
  } cases[] = {
      {"REF equal to the bases, in any case",
       "chr1\t1\t.\tACGT\tC\t.\t.\t.\nchr1\t12\t.\tA\tC\t.\t.\t.\nchr1\t13\t.\tacgt\tC\t.\t.\t.\n",
       {},
       {}},
      {"N on either side matches anything, and so do other IUPAC codes of the reference",
       "chr1\t1\t.\tNNNN\tG\t.\t.\t.\nchr1\t9\t.\tAC\tG\t.\t.\t.\nchr1\t11\t.\tAC\tG\t.\t.\t.\n",
       {},
       {}},
      {"a REF that differs", "chr1\t2\t.\tCGTT\tA\t.\t.\t.\n", {{"VCF031", 3, 10}}, {}},
      {"a REF that runs past the contig's end",
       "chr1\t24\t.\tG\tA\t.\t.\t.\nchr1\t24\t.\tGA\tC\t.\t.\t.\nchr2\t11\t.\tT\tC\t.\t.\t.\n",
       {{"VCF029", 4, 6}, {"VCF029", 5, 6}},
       {{"VCF029", 4, 6}, {"VCF029", 5, 6}}},
      {"contigs the reference lacks, reported once each",
       "chr3\t1\t.\tA\tC\t.\t.\t.\nchr3\t2\t.\tA\tC\t.\t.\t.\n2\t1\t.\tT\tC\t.\t.\t.\n",
       {{"VCF028", 3, 1}, {"VCF005", 5, 1}, {"VCF028", 5, 1}},
       {{"VCF028", 3, 1}, {"VCF005", 5, 1}, {"VCF028", 5, 1}}},
      {"a REF with bases VCF006 refuses is not compared",
       "chr1\t1\t.\tRC\tG\t.\t.\t.\n",
       {{"VCF006", 3, 1}},
       {{"VCF006", 3, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rows(lint(FileFormat::Vcf, vcf(c.records), fasta_.get())), c.expected);
    EXPECT_EQ(rows(lint(FileFormat::Vcf, vcf(c.records), sizes_.get())), c.expected_with_sizes);
  }
  // Pins the wording of each kind of finding. Contig 2 gives two of them, and chrM is looked up as
  // MT rather than M.
  const FileReport report = lint(FileFormat::Vcf,
                                 vcf("chr1\t2\t.\tCGTT\tA\t.\t.\t.\nchr1\t24\t.\tGA\tC\t.\t.\t.\n"
                                     "2\t1\t.\tT\tC\t.\t.\t.\nchrM\t1\t.\tA\tC\t.\t.\t.\n"),
                                 fasta_.get());
  std::vector<std::string> messages;
  for (const Diagnostic& d : report.diagnostics) messages.push_back(d.message.text());
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "REF 'CGTT' differs from the reference bases 'CGTA' at chr1:2",
                "Record ends at 25, beyond the length 24 of contig 'chr1' in the reference",
                "Inconsistent chromosome naming: contig '2' mixes with previously seen contig "
                "styles",
                "Contig '2' is not in the reference, which names it 'chr2'",
                "Contig 'chrM' is not in the reference, which names it 'MT'"}));
}

TEST_F(ReferenceLintTest, RepeatedVcfRecordsGetTheSameFindings) {
  // Each record twice in a row: findings made per record come back on the second.
  for (const char* record :
       {"chr1\t1\t.\tACGT\tC\t.\t.\t.", "chr1\t2\t.\tCGTT\tA\t.\t.\t.",
        "chr1\t24\t.\tGA\tC\t.\t.\t.", "chr2\t3\t.\tt\tC\t.\t.\t.", "chr1\t5\t.\tAN\tC\t.\t.\t."}) {
    SCOPED_TRACE(record);
    const std::string line = std::string(record) + "\n";
    const FileReport report = lint(FileFormat::Vcf, vcf(line + line), fasta_.get());
    std::vector<std::string> first;
    std::vector<std::string> second;
    for (const Diagnostic& d : report.diagnostics) {
      (d.line_number == 3 ? first : second).push_back(std::string(d.code()));
    }
    EXPECT_EQ(first, second);
  }
}

TEST_F(ReferenceLintTest, VcfContigLinesAgainstTheReference) {
  // Only chr2 gives a finding: chr1 agrees, chr9 is not in the reference and MT states no length.
  const std::string header =
      "##fileformat=VCFv4.2\n##contig=<ID=chr1,length=24>\n##contig=<ID=chr2,length=11>\n"
      "##contig=<ID=chr9,length=5>\n##contig=<ID=MT>\n"
      "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
  for (const ReferenceGenome* genome : {fasta_.get(), sizes_.get()}) {
    const FileReport report = lint(FileFormat::Vcf, header, genome);
    EXPECT_EQ(rows(report), (std::vector<Row>{{"VCF030", 3, 1}}));
    EXPECT_EQ(report.diagnostics[0].message.text(),
              "##contig 'chr2' has length 11 but the reference's contig has length 10");
  }
}

TEST_F(ReferenceLintTest, IntervalsOfBedGffAndSamAgainstTheReference) {
  // BED ends are exclusive, so 24 still fits chr1 and 25 is past it; GFF ends are inclusive. A SAM
  // end comes from the CIGAR: 4M2D4M covers 4 + 2 + 4 = 10 reference bases and fits chr2, while 6M
  // from 6 ends at 6 + 6 - 1 = 11. On circular sequences such ends pass. chrZ is reported at its
  // first use, as RNEXT, and not again as RNAME.
  const struct {
    std::string_view name;
    FileFormat format;
    std::string text;
    std::vector<Row> expected;
  } cases[] = {
      {"BED ends at the contig's end", FileFormat::Bed, "chr1\t0\t24\nchr2\t5\t10\n", {}},
      {"BED past the end", FileFormat::Bed, "chr1\t20\t25\n", {{"BED012", 1, 9}}},
      {"BED contig missing", FileFormat::Bed, "1\t0\t5\n1\t5\t6\n", {{"BED011", 1, 1}}},
      {"BED invalid coordinates are not compared",
       FileFormat::Bed,
       "chr1\t30\t25\n",
       {{"BED005", 1, 6}}},
      {"GFF3 within and past the end",
       FileFormat::Gff3,
       "##gff-version "
       "3\nchr2\t.\tgene\t1\t10\t.\t+\t.\tID=a\nchr2\t.\tgene\t5\t11\t.\t+\t.\tID=b\n",
       {{"GFF020", 3, 15}}},
      {"GFF3 circular region",
       FileFormat::Gff3,
       "##gff-version 3\n##sequence-region chr2 1 10\n"
       "chr2\t.\tregion\t1\t10\t.\t+\t.\tID=r;Is_circular=true\n"
       "chr2\t.\tgene\t8\t12\t.\t+\t.\tID=g\n",
       {}},
      {"GTF seqid missing",
       FileFormat::Gtf,
       "chrX\t.\texon\t1\t5\t.\t+\t.\tgene_id \"g\"; transcript_id \"t\";\n",
       {{"GFF019", 1, 1}}},
      {"SAM alignment within, past the end, and unmapped",
       FileFormat::Sam,
       "@SQ\tSN:chr2\tLN:10\nr1\t0\tchr2\t1\t60\t4M2D4M\t*\t0\t0\tACGTACGT\t*\n"
       "r2\t0\tchr2\t6\t60\t6M\t*\t0\t0\tACGTAC\t*\nr3\t4\tchr2\t10\t0\t*\t*\t0\t0\tACGTAC\t*\n",
       {{"SAM030", 3, 1}}},
      {"SAM RNAME and RNEXT the reference lacks",
       FileFormat::Sam,
       "@SQ\tSN:chr2\tLN:10\n@SQ\tSN:chrZ\tLN:10\nr1\t1\tchr2\t1\t60\t4M\tchrZ\t1\t0\tACGT\t*\n"
       "r2\t1\tchrZ\t1\t60\t4M\t=\t1\t0\tACGT\t*\n",
       {{"SAM029", 3, 1}}},
      {"SAM circular reference",
       FileFormat::Sam,
       "@SQ\tSN:chr2\tLN:10\tTP:circular\nr1\t0\tchr2\t8\t60\t6M\t*\t0\t0\tACGTAC\t*\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rows(lint(c.format, c.text, fasta_.get())), c.expected);
    // These checks need no bases, so the sizes alone give the same rows.
    EXPECT_EQ(rows(lint(c.format, c.text, sizes_.get())), c.expected);
  }
}

TEST_F(ReferenceLintTest, SamHeaderLengthsAndMd5s) {
  // chr2 disagrees in both LN (12 against 10) and M5 and gives two findings on its line; chr9,
  // which the reference lacks, gives none.
  const std::string text =
      "@SQ\tSN:chr1\tLN:24\tM5:1d861b61e9c7898ac8119ac75278169a\n"
      "@SQ\tSN:chr2\tLN:12\tM5:0123456789abcdef0123456789abcdef\n@SQ\tSN:chr9\tLN:5\n";
  const FileReport report = lint(FileFormat::Sam, text, fasta_.get());
  EXPECT_EQ(rows(report), (std::vector<Row>{{"SAM031", 2, 1}, {"SAM032", 2, 1}}));
  EXPECT_EQ(report.diagnostics[1].message.text(),
            "@SQ 'chr2' has M5 0123456789abcdef0123456789abcdef but the reference's contig has MD5 "
            "820c922e12cfa860eb181d6269c77e63");
  // Sizes alone have no bases to hash.
  EXPECT_EQ(rows(lint(FileFormat::Sam, text, sizes_.get())), (std::vector<Row>{{"SAM031", 2, 1}}));
}

TEST_F(ReferenceLintTest, WithoutAReferenceNothingIsCompared) {
  // Both texts would give findings with the reference: chrZ is not in it, and TTT differs from the
  // bases CGT at chr1:2.
  EXPECT_EQ(rows(lint(FileFormat::Bed, "chrZ\t0\t999999\n", nullptr)), std::vector<Row>{});
  EXPECT_EQ(rows(lint(FileFormat::Vcf, vcf("chr1\t2\t.\tTTT\tA\t.\t.\t.\n"), nullptr)),
            std::vector<Row>{});
}

}  // namespace
}  // namespace seqvet
