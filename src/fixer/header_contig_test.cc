/*
 * Checks rename_header_contig against a table of header lines, each with its format flag, target
 * style and expected result, where nullopt marks a line that must be left alone.
 */
#include "fixer/header_contig.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

struct HeaderCase {
  const char* line;
  bool is_vcf;
  ChrStyle style;
  std::optional<std::string> expected;
};

// The nullopt rows reach different exits: a name already in style, no ID, an empty ID, another
// kind of header, no blank after the keyword, and a well-formed line passed with the wrong format
// flag. The chrM to MT row shows that conversion is more than adding or dropping a prefix.
TEST(HeaderContigTest, RenamesTheContigAHeaderLineNames) {
  const HeaderCase cases[] = {
      {"##contig=<ID=1,length=248956422>", true, ChrStyle::Ucsc,
       "##contig=<ID=chr1,length=248956422>"},
      {"##contig=<ID=chrM>", true, ChrStyle::Ensembl, "##contig=<ID=MT>"},
      // ID after other fields, one of them quoted with a comma and an escaped quote inside.
      {"##contig=<length=5,description=\"a, \\\"b\\\"\",ID=2,assembly=B36>", true, ChrStyle::Ucsc,
       "##contig=<length=5,description=\"a, \\\"b\\\"\",ID=chr2,assembly=B36>"},
      {"##contig=<ID=chr1,length=5>", true, ChrStyle::Ucsc, std::nullopt},
      {"##contig=<length=5>", true, ChrStyle::Ucsc, std::nullopt},
      {"##contig=<ID=,length=5>", true, ChrStyle::Ucsc, std::nullopt},
      {"##INFO=<ID=1,Number=1,Type=Integer,Description=\"x\">", true, ChrStyle::Ucsc, std::nullopt},
      {"##sequence-region 1 1 248956422", true, ChrStyle::Ucsc, std::nullopt},
      {"##sequence-region   1\t1 248956422", false, ChrStyle::Ucsc,
       "##sequence-region   chr1\t1 248956422"},
      {"##sequence-region chrX 1 5", false, ChrStyle::Ensembl, "##sequence-region X 1 5"},
      {"##sequence-region", false, ChrStyle::Ucsc, std::nullopt},
      {"##sequence-regions 1 1 5", false, ChrStyle::Ucsc, std::nullopt},
      {"##gff-version 3", false, ChrStyle::Ucsc, std::nullopt},
      {"##contig=<ID=1>", false, ChrStyle::Ucsc, std::nullopt},
  };
  for (const HeaderCase& c : cases) {
    // Names the row in a failure message; EXPECT_EQ lets the remaining rows still run.
    SCOPED_TRACE(c.line);
    EXPECT_EQ(rename_header_contig(c.line, c.is_vcf, c.style), c.expected);
  }
}

}  // namespace
}  // namespace seqvet
