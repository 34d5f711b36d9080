/*
 * Feeds short files to RecordOrder and compares the complete message of the first fault, line
 * number included. The cases cover sorted input, both kinds of fault, lines that are passed over,
 * and another position column.
 */
#include "fixer/record_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace seqvet {
namespace {

struct OrderCase {
  std::string name;
  int position_column;
  std::vector<std::string> lines;
  std::optional<std::string> fault;
};

TEST(RecordOrderTest, FindsTheFirstRecordAnIndexCannotTake) {
  const OrderCase cases[] = {
      {"sorted with headers and equal positions",
       2,
       {"##fileformat=VCFv4.2", "#CHROM\tPOS", "chr1\t5", "chr1\t5", "chr1\t9", "chr2\t1"},
       std::nullopt},
      {"position goes back",
       2,
       {"#h", "chr1\t100", "chr1\t50"},
       "the records are not sorted: line 3 (chr1 50) comes after position 100"},
      {"contig comes back",
       2,
       {"chr1\t1", "chr2\t1", "chr1\t9"},
       "the records are not sorted: contig chr1 appears again at line 3, after records of other "
       "contigs"},
      {"unreadable positions are passed over",
       2,
       {"track name=x", "chr1\t10\t20", "chr1\tx\t8", "chr1\t15\t18"},
       std::nullopt},
      {"GFF start is column 4",
       4,
       {"chr1\ts\tgene\t30\t40", "chr1\ts\texon\t20\t25"},
       "the records are not sorted: line 2 (chr1 20) comes after position 30"},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object for each case, since line numbers and finished contigs carry over between
    // calls.
    RecordOrder order(c.position_column);
    std::optional<std::string> fault;
    for (const std::string& line : c.lines) {
      fault = order.feed(line);
      // Without the break a later line in order would overwrite the fault with nullopt.
      if (fault) break;
    }
    EXPECT_EQ(fault, c.fault);
  }
}

}  // namespace
}  // namespace seqvet
