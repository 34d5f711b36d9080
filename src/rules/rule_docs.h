#pragma once

#include <array>
#include <string_view>

namespace seqvet {

// What `seqvet rules CODE` tells about a rule beyond its catalogue row: how `fix` repairs it and a
// small file that shows the fault, with what `fix` makes of it. A test checks every example
// against the built program: `check` reports the rule on `faulty_line`, and `fix` with
// `fix_options` writes exactly `fixed`.
struct RuleDoc {
  std::string_view code = {};
  // For a fixable rule, when `fix` repairs it: "by default", "with --sort", ... (after "`seqvet
  // fix` repairs it")
  std::string_view fix_how = {};
  std::string_view file_name = {};  // the example's name; its extension names its format
  std::string_view example = {};  // the example file; empty when no small text file shows the fault
  unsigned faulty_line = 0;       // the line of `example` the finding is reported on
  std::string_view fix_options = {};  // the options the example is fixed with, space-separated
  std::string_view fixed = {};        // what `fix` writes for the example (fixable rules only)
  unsigned fixed_line = 0;  // where the faulty line went in `fixed`; 0 when fix removes it
};

// One entry per catalogue row (a unit test holds this), in catalogue order.
inline constexpr std::array RULE_DOCS = {
    RuleDoc{.code = "VCF001",
            .fix_how = "by default; --no-delimiters leaves it",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1 100 . A G 50 PASS .\n",
            .faulty_line = 3,
            .fixed = "##fileformat=VCFv4.2\n"
                     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                     "chr1\t100\t.\tA\tG\t50\tPASS\t.\n",
            .fixed_line = 3},
    RuleDoc{.code = "VCF002",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "#CHROM\tPOS\tID\tREF\n"
                       "chr1\t100\t.\tA\tG\t50\tPASS\t.\n",
            .faulty_line = 2},
    RuleDoc{.code = "VCF003",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t0\t.\tA\tG\t50\tPASS\t.\n",
            .faulty_line = 3},
    RuleDoc{.code = "VCF004",
            .fix_how = "with --sort",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t200\t.\tA\tG\t50\tPASS\t.\n"
                       "chr1\t100\t.\tC\tT\t50\tPASS\t.\n",
            .faulty_line = 4,
            .fix_options = "--sort",
            .fixed = "##fileformat=VCFv4.2\n"
                     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                     "chr1\t100\t.\tC\tT\t50\tPASS\t.\n"
                     "chr1\t200\t.\tA\tG\t50\tPASS\t.\n",
            .fixed_line = 3},
    RuleDoc{.code = "VCF005",
            .fix_how = "with --chr-style ucsc or --chr-style ensembl",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t100\t.\tA\tG\t50\tPASS\t.\n"
                       "2\t100\t.\tC\tT\t50\tPASS\t.\n",
            .faulty_line = 4,
            .fix_options = "--chr-style ucsc",
            .fixed = "##fileformat=VCFv4.2\n"
                     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                     "chr1\t100\t.\tA\tG\t50\tPASS\t.\n"
                     "chr2\t100\t.\tC\tT\t50\tPASS\t.\n",
            .fixed_line = 4},
    RuleDoc{.code = "VCF006",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t100\t.\tJ\tG\t50\tPASS\t.\n",
            .faulty_line = 3},
    RuleDoc{.code = "VCF007",
            .file_name = "example.vcf",
            .example = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t100\t.\tA\tG\t50\tPASS\t.\n",
            .faulty_line = 1},
    RuleDoc{.code = "VCF008",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t100\t.\tA\n",
            .faulty_line = 3},
    RuleDoc{.code = "VCF009",
            .fix_how = "by default",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t100\t.\tA\tG\t50\tPASS\t.\n"
                       "\n"
                       "chr1\t200\t.\tC\tT\t50\tPASS\t.\n",
            .faulty_line = 4,
            .fixed = "##fileformat=VCFv4.2\n"
                     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                     "chr1\t100\t.\tA\tG\t50\tPASS\t.\n"
                     "chr1\t200\t.\tC\tT\t50\tPASS\t.\n",
            .fixed_line = 0},
    RuleDoc{.code = "FQ001",
            .file_name = "example.fq",
            .example = "read1\n"
                       "ACGT\n"
                       "+\n"
                       "IIII\n",
            .faulty_line = 1},
    RuleDoc{.code = "FQ002",
            .file_name = "example.fq",
            .example = "@r1\n"
                       "ACGT\n"
                       "-\n"
                       "IIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "FQ003",
            .file_name = "example.fq",
            .example = "@r1\n"
                       "ACGT\n"
                       "+\n"
                       "III\n",
            .faulty_line = 4},
    RuleDoc{.code = "FQ004",
            .file_name = "example.fq",
            .example = "@r1\n"
                       "ACGJ\n"
                       "+\n"
                       "IIII\n",
            .faulty_line = 2},
    RuleDoc{.code = "FQ005",
            .file_name = "example.fq",
            .example = "@r1\n"
                       "ACGT\n"
                       "+\n"
                       "II I\n",
            .faulty_line = 4},
    RuleDoc{.code = "FQ006",
            .fix_how = "by default",
            .file_name = "example.fq",
            .example = "@r1\n"
                       "ACGT\n"
                       "+\n"
                       "IIII\n"
                       "@r2\n"
                       "ACGT\n",
            .faulty_line = 6,
            .fixed = "@r1\n"
                     "ACGT\n"
                     "+\n"
                     "IIII\n",
            .fixed_line = 0},
    RuleDoc{.code = "FA001",
            .file_name = "example.fa",
            .example = "ACGT\n"
                       ">s1\n"
                       "ACGT\n",
            .faulty_line = 1},
    RuleDoc{.code = "FA002",
            .file_name = "example.fa",
            .example = ">\n"
                       "ACGT\n",
            .faulty_line = 1},
    RuleDoc{.code = "FA003",
            .file_name = "example.fa",
            .example = ">s1\n"
                       "ACGT\n"
                       ">s1\n"
                       "GGCC\n",
            .faulty_line = 3},
    RuleDoc{.code = "FA004",
            .file_name = "example.fa",
            .example = ">s1\n"
                       ">s2\n"
                       "ACGT\n",
            .faulty_line = 1},
    RuleDoc{.code = "FA005",
            .fix_how = "with --clean-fasta",
            .file_name = "example.fa",
            .example = ">s1\n"
                       "ACGT acgt\n",
            .faulty_line = 2,
            .fix_options = "--clean-fasta",
            .fixed = ">s1\n"
                     "ACGTACGT\n",
            .fixed_line = 2},
    RuleDoc{.code = "FA006",
            .file_name = "example.fa",
            .example = ">s1\n"
                       "ACGT123\n",
            .faulty_line = 2},
    RuleDoc{.code = "BED001",
            .fix_how = "by default; --no-delimiters leaves it",
            .file_name = "example.bed",
            .example = "chr1  100  200\n",
            .faulty_line = 1,
            .fixed = "chr1\t100\t200\n",
            .fixed_line = 1},
    RuleDoc{
        .code = "BED002", .file_name = "example.bed", .example = "chr1\t100\n", .faulty_line = 1},
    RuleDoc{.code = "BED003",
            .file_name = "example.bed",
            .example = "chr1\t1a\t200\n",
            .faulty_line = 1},
    RuleDoc{.code = "BED004",
            .file_name = "example.bed",
            .example = "chr1\t-5\t200\n",
            .faulty_line = 1},
    RuleDoc{.code = "BED005",
            .file_name = "example.bed",
            .example = "chr1\t300\t200\n",
            .faulty_line = 1},
    RuleDoc{.code = "BED006",
            .fix_how = "with --chr-style ucsc or --chr-style ensembl",
            .file_name = "example.bed",
            .example = "chr1\t100\t200\n"
                       "2\t100\t200\n",
            .faulty_line = 2,
            .fix_options = "--chr-style ucsc",
            .fixed = "chr1\t100\t200\n"
                     "chr2\t100\t200\n",
            .fixed_line = 2},
    RuleDoc{.code = "BED007",
            .file_name = "example.bed",
            .example = "chr1\t100\t200\tpeak1\t0\tx\n",
            .faulty_line = 1},
    RuleDoc{.code = "BED008",
            .fix_how = "with --sort",
            .file_name = "example.bed",
            .example = "chr1\t300\t400\n"
                       "chr1\t100\t200\n",
            .faulty_line = 2,
            .fix_options = "--sort",
            .fixed = "chr1\t100\t200\n"
                     "chr1\t300\t400\n",
            .fixed_line = 1},
    RuleDoc{.code = "GFF001",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "chr1\tsrc\tgene\t100\t200\t.\t+\t.\n",
            .faulty_line = 2},
    RuleDoc{.code = "GFF002",
            .fix_how = "by default; --no-delimiters leaves it",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "chr1 src gene 100 200 . + . ID=g1\n",
            .faulty_line = 2,
            .fixed = "##gff-version 3\n"
                     "chr1\tsrc\tgene\t100\t200\t.\t+\t.\tID=g1\n",
            .fixed_line = 2},
    RuleDoc{.code = "GFF003",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "chr1\tsrc\tgene\tx\t200\t.\t+\t.\tID=g1\n",
            .faulty_line = 2},
    RuleDoc{.code = "GFF004",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "chr1\tsrc\tgene\t0\t200\t.\t+\t.\tID=g1\n",
            .faulty_line = 2},
    RuleDoc{.code = "GFF005",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "chr1\tsrc\tgene\t300\t200\t.\t+\t.\tID=g1\n",
            .faulty_line = 2},
    RuleDoc{.code = "GFF006",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "chr1\tsrc\tgene\t100\t200\t.\tx\t.\tID=g1\n",
            .faulty_line = 2},
    RuleDoc{.code = "GFF007",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "chr1\tsrc\tCDS\t100\t200\t.\t+\t5\tID=c1\n",
            .faulty_line = 2},
    RuleDoc{.code = "GFF008",
            .fix_how = "with --chr-style ucsc or --chr-style ensembl",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "chr1\tsrc\tgene\t100\t200\t.\t+\t.\tID=g1\n"
                       "2\tsrc\tgene\t100\t200\t.\t+\t.\tID=g2\n",
            .faulty_line = 3,
            .fix_options = "--chr-style ucsc",
            .fixed = "##gff-version 3\n"
                     "chr1\tsrc\tgene\t100\t200\t.\t+\t.\tID=g1\n"
                     "chr2\tsrc\tgene\t100\t200\t.\t+\t.\tID=g2\n",
            .fixed_line = 3},
    RuleDoc{.code = "SAM001",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\tSO:coordinate\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr1\t100\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM002",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\tSO:coordinate\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t70000\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM003",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\tSO:coordinate\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr1\tx\t60\t4M\t*\t0\t0\tACGT\tIIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM004",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\tSO:coordinate\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM005",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "@SQ\tSN:2\tLN:1000\n"
                       "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\n"
                       "r2\t0\t2\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\n",
            .faulty_line = 5},
    RuleDoc{.code = "SAM006",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\tSO:coordinate\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr1\t100\t300\t4M\t*\t0\t0\tACGT\tIIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM007",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\tSO:coordinate\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr1\t100\t60\t4Q\t*\t0\t0\tACGT\tIIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM008",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\tSO:coordinate\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t4\t*\t0\t0\t*\t*\t0\t0\t*\tIIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM009",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\tSO:coordinate\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr1\t200\t60\t4M\t*\t0\t0\tACGT\tIIII\n"
                       "r2\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\n",
            .faulty_line = 4},
    RuleDoc{.code = "SAM010",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\tSO:coordinate\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr2\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "GLB001",
            .fix_how = "by default; --no-newlines leaves it",
            .file_name = "example.bed",
            .example = "chr1\t100\t200\r\n",
            .faulty_line = 1,
            .fixed = "chr1\t100\t200\n",
            .fixed_line = 1},
    RuleDoc{.code = "GLB002"},
    RuleDoc{.code = "GLB003",
            .file_name = "example.bed",
            .example = "chr1\t100\t200\tn\xff"
                       "me\n",
            .faulty_line = 1},
    RuleDoc{.code = "GLB004",
            .file_name = "notes.txt",
            .example = "plain prose, not a known format\n",
            .faulty_line = 1},
};

// The entry of `code`, or nullptr when it has none.
constexpr const RuleDoc* rule_doc(std::string_view code) {
  for (const RuleDoc& doc : RULE_DOCS) {
    if (doc.code == code) return &doc;
  }
  return nullptr;
}

}  // namespace seqvet
