/*
 * Holds a constant table of worked examples keyed by rule code, and a lookup that hands out
 * pointers into it. An entry takes one of three shapes: a code alone, a code with an example file
 * and the line at fault, or those plus how the fault is repaired and the repaired file. Fields
 * left out of an entry keep their defaults, and readers tell the shapes apart by testing for empty
 * text. The table is an inline constexpr variable, so source files that include the header share
 * one copy, and pointers from the lookup stay valid for the whole run. Nothing has to be set up
 * before the first lookup.
 */
#pragma once

#include <array>
#include <string_view>

namespace seqvet {

// What `seqvet rules CODE` tells about a rule beyond its catalogue row: how `fix` repairs it and a
// small file that shows the fault, with what `fix` makes of it. A test checks every example
// against the built program: `check` reports the rule on `faulty_line`, and `fix` with
// `fix_options` writes exactly `fixed`.
struct RuleDoc {
  // The key that `rule_doc` searches by, and the one field that each entry sets. Entries are
  // written with designated initializers, which C++ accepts only in the order the members are
  // declared, so moving a field in this struct means reordering the entries too. The table's
  // length is deduced from its initializers, so a new entry needs no count changed. An entry that
  // sets just this field, such as VCF028, is still found by the lookup; it says that the code is
  // known but has no example to show.
  std::string_view code = {};
  // For a fixable rule, when `fix` repairs it: "by default", "with --sort", ... (after "`seqvet
  // fix` repairs it")
  std::string_view fix_how = {};
  // Set exactly where `example` is set. The extension matters as much as the text: GFF016 is shown
  // on a GTF line with a `gene_id "g1";` attribute and so is named example.gtf, while the other
  // GFF examples are named example.gff3. The GLB rules belong to no single format, so their
  // examples borrow a plain one: GLB001, GLB003 and GLB005 use example.bed. GLB004 is about an
  // unknown format, so its name, notes.txt, must not carry an extension that gives a format away.
  std::string_view file_name = {};  // the example's name; its extension names its format
  // The text is a complete file, with the header lines its format needs, and each line carries its
  // own line end; the adjacent literals are joined by the compiler into one string. A string_view
  // made from a plain literal stops at the first NUL byte, so GLB005, which has a NUL inside, must
  // pass its length: chr1, 100 and 200 with their tabs take 13 bytes, then "pe", the NUL, "ak" and
  // the newline bring it to 19. Without the length the view would end after 15 bytes and lose the
  // very byte it is there to show. Editing that text means recounting.
  std::string_view example = {};  // the example file; empty when no small text file shows the fault
  unsigned faulty_line = 0;       // the line of `example` the finding is reported on
  // Left empty when a plain `fix` makes the repair, which is the case for the entries whose
  // `fix_how` starts with "by default"; those starting with "with" name their options here. Where
  // `fix_how` offers a choice, this field has to settle on one, because `fixed` can show only one
  // result: VCF005 may be repaired with ucsc or ensembl, and its example uses "--chr-style ucsc",
  // turning 2 into chr2. That string splits into two arguments, the option and its value, so an
  // argument that itself contains a space cannot be written here.
  std::string_view fix_options = {};  // the options the example is fixed with, space-separated
  // The whole file after the repair, not just the changed line, so header lines are repeated
  // exactly as in `example`. It is filled in exactly where `fix_how` is, and the two should be
  // added or removed together. The repair may do more than touch the faulty line: in FQ006 both
  // lines of the incomplete record r2 go, leaving 4 lines of 6. In FA005 the space is dropped and
  // the lower-case bases are raised, so "ACGT acgt" becomes "ACGTACGT". In BED001 each run of two
  // spaces becomes a single tab.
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
    RuleDoc{.code = "VCF010",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS1\n",
            .faulty_line = 3},
    RuleDoc{.code = "VCF011",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\n"
                       "chr1\t100\t.\tA\tG\t50\tPASS\t.\tGT\t0/1\n",
            .faulty_line = 4},
    RuleDoc{.code = "VCF012",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\n"
                       "chr1\t100\t.\tA\tG\t50\tPASS\t.\tGT\t0/1:7\t0/1\n",
            .faulty_line = 4},
    RuleDoc{.code = "VCF013",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\n"
                       "chr1\t100\t.\tA\tG\t50\tPASS\t.\tGT\t0/2\t0/1\n",
            .faulty_line = 4},
    RuleDoc{.code = "VCF014",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t100\t.\tA\tG\t50\tPASS\tDP=high\n",
            .faulty_line = 4},
    RuleDoc{.code = "VCF015",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Frequency\">\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t100\t.\tA\tG,T\t50\tPASS\tAF=0.5\n",
            .faulty_line = 4},
    RuleDoc{.code = "VCF016",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "##INFO=<ID=DP,Number=1,Type=Int,Description=\"Depth\">\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n",
            .faulty_line = 2},
    RuleDoc{.code = "VCF017",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t100\t.\tA\tG,\t50\tPASS\t.\n",
            .faulty_line = 3},
    RuleDoc{.code = "VCF018",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t100\t.\tA\tG\t50\tPASS\tDP=12\n",
            .faulty_line = 3},
    RuleDoc{.code = "VCF019",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "##contig=<ID=chr1,length=1000>\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr2\t100\t.\tA\tG\t50\tPASS\t.\n",
            .faulty_line = 4},
    RuleDoc{.code = "VCF020",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "##contig=<ID=chr1,length=1000>\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t1200\t.\tA\tG\t50\tPASS\t.\n",
            .faulty_line = 4},
    RuleDoc{.code = "VCF021",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t100\t.\tA\tG\thigh\tPASS\t.\n",
            .faulty_line = 3},
    RuleDoc{.code = "VCF022",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t100\t.\tA\tG\t50\tPASS\tDP=1;DP=2\n",
            .faulty_line = 4},
    RuleDoc{.code = "VCF023",
            .file_name = "example.vcf",
            .example = "##source=caller\n"
                       "##fileformat=VCFv4.2\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t100\t.\tA\tG\t50\tPASS\t.\n",
            .faulty_line = 1},
    RuleDoc{.code = "VCF024",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "# called on 2026-01-01\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr1\t100\t.\tA\tG\t50\tPASS\t.\n",
            .faulty_line = 2},
    RuleDoc{.code = "VCF025",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tS1\n",
            .faulty_line = 3},
    RuleDoc{.code = "VCF026",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                       "chr\"1\t100\t.\tA\tG\t50\tPASS\t.\n",
            .faulty_line = 3},
    RuleDoc{.code = "VCF027",
            .fix_how = "by default",
            .file_name = "example.vcf",
            .example = "##fileformat=VCFv4.2\n"
                       "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\n"
                       "chr1\t100\t.\tA\tG\t50\tPASS\t.\tGT\t0/1\t0/1\n"
                       "\n"
                       "chr1\t200\t.\tC\tT\t50\tPASS\t.\tGT\t0/0\t0/1\n",
            .faulty_line = 5,
            .fixed = "##fileformat=VCFv4.2\n"
                     "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\n"
                     "chr1\t100\t.\tA\tG\t50\tPASS\t.\tGT\t0/1\t0/1\n"
                     "chr1\t200\t.\tC\tT\t50\tPASS\t.\tGT\t0/0\t0/1\n",
            .fixed_line = 0},
    // Needs --reference, --genome or a second file: no single small file shows it.
    RuleDoc{.code = "VCF028"},
    RuleDoc{.code = "VCF029"},
    RuleDoc{.code = "VCF030"},
    RuleDoc{.code = "VCF031"},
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
    // Needs --reference, --genome or a second file: no single small file shows it.
    RuleDoc{.code = "FQ007"},
    RuleDoc{.code = "FQ008"},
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
    RuleDoc{.code = "FA007",
            .file_name = "example.fa",
            .example = ">seq1\n"
                       "ACGTACGT\n"
                       "ACGTACGTAC\n"
                       "AC\n",
            .faulty_line = 3},
    RuleDoc{.code = "FA008",
            .file_name = "example.fa",
            .example = ">seq1\n"
                       "ACGTACGT\n"
                       "\n"
                       "ACGTACGT\n",
            .faulty_line = 4},
    RuleDoc{.code = "FA009",
            .file_name = "example.fa",
            .example = "\n"
                       "ACGTACGT\n"
                       ">seq1\n"
                       "ACGT\n",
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
    RuleDoc{.code = "BED009",
            .file_name = "example.bed",
            .example = "chr1\t100\t200\n"
                       "chr1\t300\t400\tpeak2\n",
            .faulty_line = 2},
    RuleDoc{.code = "BED010",
            .file_name = "example.bed",
            .example = "chr1\t+100\t200\n",
            .faulty_line = 1},
    // Needs --reference, --genome or a second file: no single small file shows it.
    RuleDoc{.code = "BED011"},
    RuleDoc{.code = "BED012"},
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
    RuleDoc{.code = "GFF009",
            .file_name = "example.gff3",
            .example = "chr1\tsrc\tgene\t1\t100\t.\t+\t.\tID=g1\n",
            .faulty_line = 1},
    RuleDoc{.code = "GFF010",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "chr1\tsrc\tgene\t1\t100\t.\t+\t.\tID=g1;Name\n",
            .faulty_line = 2},
    RuleDoc{.code = "GFF011",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "chr1\tsrc\tmRNA\t1\t100\t.\t+\t.\tID=m1;Parent=g9\n",
            .faulty_line = 2},
    RuleDoc{.code = "GFF012",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "chr1\tsrc\tgene\t1\t100\t.\t+\t.\tID=g1\n"
                       "chr2\tsrc\tgene\t1\t100\t.\t+\t.\tID=g1\n",
            .faulty_line = 3},
    RuleDoc{.code = "GFF013",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "##sequence-region chr1 1 50\n"
                       "chr1\tsrc\tgene\t1\t100\t.\t+\t.\tID=g1\n",
            .faulty_line = 3},
    RuleDoc{.code = "GFF014",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "##sequence-region chr1 1 500\n"
                       "##sequence-region chr1 1 600\n",
            .faulty_line = 3},
    RuleDoc{.code = "GFF015",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "chr1\tsrc\tgene\t1\t100\thigh\t+\t.\tID=g1\n",
            .faulty_line = 2},
    RuleDoc{.code = "GFF016",
            .file_name = "example.gtf",
            .example = "chr1\tsrc\texon\t1\t100\t.\t+\t.\tgene_id \"g1\";\n",
            .faulty_line = 1},
    RuleDoc{.code = "GFF017",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "chr1\tsrc\tgene\t1\t100\t.\t+\t.\tID=g1\n"
                       "chr2\tsrc\tmRNA\t1\t100\t.\t+\t.\tID=m1;Parent=g1\n",
            .faulty_line = 3},
    RuleDoc{.code = "GFF018",
            .file_name = "example.gff3",
            .example = "##gff-version 3\n"
                       "chr1\tsrc\tgene\t1\t100\t.\t*\t.\tID=g1\n",
            .faulty_line = 2},
    // Needs --reference, --genome or a second file: no single small file shows it.
    RuleDoc{.code = "GFF019"},
    RuleDoc{.code = "GFF020"},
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
    RuleDoc{.code = "SAM011",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr1\t100\t60\t5M\t*\t0\t0\tACGT\tIIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM012",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr1\t100\t60\t2M1H2M\t*\t0\t0\tACGT\tIIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM013",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr1\t100\t60\t4M\t=\t-1\t0\tACGT\tIIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM014",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr1\t100\t60\t4M\t=\t200\t2147483648\tACGT\tIIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM015",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t1\tchr1\t100\t60\t4M\tchr2\t200\t0\tACGT\tIIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM016",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\tNM:i\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM017",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\tNM:i:0\tNM:i:1\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM018",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "read@1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM019",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tAC-T\tIIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM020",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@XX\tnote\n",
            .faulty_line = 2},
    RuleDoc{.code = "SAM021",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\n",
            .faulty_line = 2},
    RuleDoc{.code = "SAM022",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\tLN:0\n",
            .faulty_line = 2},
    RuleDoc{.code = "SAM023",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "@SQ\tSN:chr1\tLN:1000\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM024",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr(1)\tLN:1000\n",
            .faulty_line = 2},
    RuleDoc{.code = "SAM025",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr1\t1200\t60\t4M\t*\t0\t0\tACGT\tIIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM026",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\n"
                       "\n"
                       "r2\t0\tchr2\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\n",
            .faulty_line = 4},
    RuleDoc{.code = "SAM027",
            .file_name = "example.sam",
            .example = "@HD\tVN:1.6\n"
                       "@SQ\tSN:chr1\tLN:1000\n"
                       "r1\t4\t*\t2147483648\t0\t*\t*\t0\t0\tACGT\tIIII\n",
            .faulty_line = 3},
    RuleDoc{.code = "SAM028",
            .file_name = "example.sam",
            .example = "r1\t0\tchr1\t100\t60\t4M\t*\t0\t0\tACGT\tIIII\n",
            .faulty_line = 1},
    // Needs --reference, --genome or a second file: no single small file shows it.
    RuleDoc{.code = "SAM029"},
    RuleDoc{.code = "SAM030"},
    RuleDoc{.code = "SAM031"},
    RuleDoc{.code = "SAM032"},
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
    RuleDoc{.code = "GLB005",
            .file_name = "example.bed",
            .example = std::string_view("chr1\t100\t200\tpe\0ak\n", 19),
            .faulty_line = 1},
};

// The entry of `code`, or nullptr when it has none.
constexpr const RuleDoc* rule_doc(std::string_view code) {
  // The loop variable has to be a reference. The function returns its address, and with a copy
  // that address would belong to a local that is gone once the function returns. The search goes
  // from the front and compares one entry after another, so it does not depend on the table being
  // sorted, and a miss costs a comparison with each entry. As the function is constexpr and the
  // table is a constant, a lookup can also be done at compile time, for instance in a
  // static_assert.
  for (const RuleDoc& doc : RULE_DOCS) {
    // The comparison covers length and bytes, with no change of case and no trimming: "VCF001"
    // matches, while "vcf001", "VCF1" and "VCF00" do not, so input typed by a user has to be
    // brought into this form before the call. The first match wins, and a second entry with the
    // same code would never be reached. The pointer refers to the table itself, so the caller must
    // not free it and may keep it. A match does not promise an example: for "VCF028" the entry has
    // just its code, so check `example` before printing it.
    if (doc.code == code) return &doc;
  }
  // Reached when no entry matched, as for "VCF032", where the VCF codes in the table end at
  // VCF031. Callers must test the result before reading through it. A null result and an entry
  // with an empty `example` are different answers: the first says that the table does not know the
  // code, the second, as for "GLB002", that the code is known but there is no small file to show.
  return nullptr;
}

}  // namespace seqvet
