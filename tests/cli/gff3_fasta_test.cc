// End-to-end tests of GFF3 files that carry their sequences, as genome annotators write them.

#include <gtest/gtest.h>

#include <string>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

// Features, then ##FASTA and the sequences, as Prokka and Bakta write them.
const std::string kAnnotation =
    "##gff-version 3\n"
    "##sequence-region contig_1 1 24\n"
    "contig_1\tProdigal:002006\tCDS\t1\t12\t.\t+\t0\tID=PROKKA_00001;product=hypothetical protein\n"
    "contig_1\tprokka\tgene\t1\t12\t.\t+\t.\tID=PROKKA_00001_gene;locus_tag=PROKKA_00001\n"
    "##FASTA\n"
    ">contig_1 len=24 a description with spaces\n"
    "ATGAAACCCGGGTTTAAACCCGGG\n";

TEST(Gff3FastaCliTest, AnnotationWithItsSequencesIsCleanAndLeftAsItIs) {
  TempDir dir;
  dir.write("genome.gff3", kAnnotation);
  // The sequence title holds spaces and the bases form no columns, so a checker that read past
  // ##FASTA as features would report them.
  const auto checked =
      run_seqvet({"check", "--output-format", "compact", "genome.gff3"}, dir.path());
  EXPECT_EQ(checked.out, "");
  EXPECT_EQ(checked.status, 0);
  const auto fixed = run_seqvet({"fix", "genome.gff3", "-o", "out.gff3"}, dir.path());
  EXPECT_EQ(fixed.status, 0) << fixed.err;
  EXPECT_NE(fixed.out.find("No changes needed"), std::string::npos) << fixed.out;
  // The output file is written although nothing changed, and it must equal the input to the byte.
  EXPECT_EQ(dir.read("out.gff3"), kAnnotation);
}

TEST(Gff3FastaCliTest, FixRepairsTheFeaturesAndCopiesTheSequencesByteForByte) {
  TempDir dir;
  // Holds what fix would repair among the features: a CRLF ending and spaces. Using the same
  // string in the input and in the expected text shows that neither is touched after ##FASTA.
  const std::string sequences = "##FASTA\n>contig_1 a b\r\nACGT ACGT\n";
  dir.write("genome.gff3", "##gff-version 3\ncontig_1 src gene 1 8 . + . ID=g1\n" + sequences);
  const auto fixed = run_seqvet({"fix", "genome.gff3", "-o", "out.gff3"}, dir.path());
  ASSERT_EQ(fixed.status, 0) << fixed.err;
  // The feature line above the marker does get its eight separators turned into tabs, so the
  // repair stops exactly at ##FASTA.
  EXPECT_EQ(dir.read("out.gff3"),
            "##gff-version 3\ncontig_1\tsrc\tgene\t1\t8\t.\t+\t.\tID=g1\n" + sequences);
}

}  // namespace
}  // namespace seqvet::test
