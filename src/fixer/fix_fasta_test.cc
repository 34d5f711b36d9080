/*
 * Runs fix_fasta over a table of small inputs held in memory and compares the output bytes and the
 * CR LF count. Each row starts with fresh statistics, so no count carries over to the next.
 */
#include "fixer/fix_fasta.h"

#include <gtest/gtest.h>

#include <string>

#include "fixer/fix_test_util.h"

namespace seqvet {
namespace {

struct FastaCase {
  std::string name;
  std::string input;
  std::string expected;
  bool clean_fasta = false;
  bool fix_line_endings = true;
  // Expected `crlf_lines`; it stays 0 when line-end repair is off, even if the input has CR LF.
  std::uint64_t crlf = 0;
};

// In the Unicode row C2 A0 is a no-break space and is dropped, while C3 A9 keeps its bytes because
// only a to z change case.
const FastaCase kFastaCases[] = {
    {"blank line kept", ">s\nAC\n\nGT\n", ">s\nAC\n\nGT\n"},
    {"crlf converted", ">s\r\nAC\r\n", ">s\nAC\n", false, true, 2},
    {"crlf kept without line-end repair", ">s\r\nAC\r\n", ">s\r\nAC\r\n", false, false, 0},
    {"missing final line feed added", ">s\nAC", ">s\nAC\n"},
    {"sequence left alone without cleaning", ">s\nac gt\n", ">s\nac gt\n"},
    {"clean removes white space and upper-cases", ">seq1 description\nacgt nnn\n\t \n",
     ">seq1 description\nACGTNNN\n\n", true},
    {"clean keeps other characters and drops unicode space", ">s\nac-*\xC2\xA0\xC3\xA9\n",
     ">s\nAC-*\xC3\xA9\n", true},
    {"invalid utf8 replaced", ">s\xFF\nA\n", ">s\xEF\xBF\xBD\nA\n"},
};

TEST(FixFastaTest, Table) {
  for (const FastaCase& c : kFastaCases) {
    SCOPED_TRACE(c.name);
    FixStats stats;
    const std::string output = testing::transform_bytes(c.input, [&](auto& source, auto& writer) {
      return fix_fasta(source, writer, c.fix_line_endings, c.clean_fasta, stats);
    });
    EXPECT_EQ(output, c.expected);
    EXPECT_EQ(stats.crlf_lines, c.crlf);
  }
}

}  // namespace
}  // namespace seqvet
