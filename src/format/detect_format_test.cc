#include "format/detect_format.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

struct NameCase {
  const char* path;
  std::optional<FileFormat> expected;
};

TEST(FormatFromPathTest, MatchesEndingsAfterOneCompressionSuffix) {
  const NameCase cases[] = {
      {"sample.VCF.gz", FileFormat::Vcf},
      {"reads.fq.bgz", FileFormat::Fastq},
      {"r.fastq", FileFormat::Fastq},
      {"ref.fna", FileFormat::Fasta},
      {"prot.faa", FileFormat::Fasta},
      {"x.fa", FileFormat::Fasta},
      {"ann.gff", FileFormat::Gff3},
      {"ann.gff3", FileFormat::Gff3},
      {"genes.gtf.gz", FileFormat::Gtf},
      {"a.sam", FileFormat::Sam},
      {"dir.vcf/x.bed", FileFormat::Bed},
      {"x.vcf.gz.gz", std::nullopt},
      {"xvcf", std::nullopt},
      {"notes.txt", std::nullopt},
      {"X.VCF.GZ", FileFormat::Vcf},
      {"a.vcf.zip", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(format_from_path(c.path), c.expected);
  }
}

struct ContentCase {
  const char* name;
  std::string_view first;
  std::optional<std::string_view> third;
  std::optional<FileFormat> expected;
};

TEST(FormatFromFirstLinesTest, AppliesTheRulesInOrder) {
  const ContentCase cases[] = {
      {"fileformat", "##fileformat=VCFv4.2\n", {}, FileFormat::Vcf},
      {"chrom header", "#CHROM\tPOS\tID\n", {}, FileFormat::Vcf},
      {"blank", "  \r\n", {}, std::nullopt},
      {"fasta", ">seq1 desc\n", {}, FileFormat::Fasta},
      {"sam header", "@HD\tVN:1.6\n", {}, FileFormat::Sam},
      {"sam tag alone", "@HD\t\n", {}, std::nullopt},  // the TAB is trailing white space
      {"fastq", "@read1\n", "+\n", FileFormat::Fastq},
      {"fastq bases on line 3", "@read1\n", "ACGT\n", std::nullopt},
      {"gff3 numbers", "c\ts\tt\t100\t+200\t.\t+\t.\tID=1\n", {}, FileFormat::Gff3},
      {"gff-like not numbers", "c\ts\tt\t100\t2e3\t.\t+\t.\tID=1\n", {}, FileFormat::Bed},
      {"bed three columns", "chr1\t1\t2\n", {}, FileFormat::Bed},
      {"one tab", "a\tb\n", {}, std::nullopt},
      {"fifteen tabs", "a\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl\tm\tn\to\tp\n", {}, std::nullopt},
      {"trailing tabs not counted", "a\tb\t\t\t\n", {}, std::nullopt},
      {"gff directive", "##gff-version 3\n", {}, std::nullopt},
      {"bom before fasta", "\xEF\xBB\xBF>seq\n", {}, std::nullopt},
      {"bom with tabs",
       "\xEF\xBB\xBF"
       "chr1\t1\t2\n",
       {},
       FileFormat::Bed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_from_first_lines(c.first, c.third), c.expected);
  }
}

}  // namespace
}  // namespace seqvet
