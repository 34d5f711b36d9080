#include "linters/line_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linters/lint_test_util.h"

namespace seqvet {
namespace {

using testing::Row;
using testing::rows;

// Issue 18: a line that fails decoding is an error like any other, so the error limit stops
// reading after it; otherwise a file of undecodable lines was read to its end.
TEST(LineLoopTest, UndecodableLinesCountTowardsTheErrorLimit) {
  for (const FileFormat format :
       {FileFormat::Vcf, FileFormat::Fastq, FileFormat::Fasta, FileFormat::Bed, FileFormat::Gff3,
        FileFormat::Gtf, FileFormat::Sam}) {
    SCOPED_TRACE(static_cast<int>(format));
    const FileReport report =
        testing::lint_bytes_with(format, "\xff\n\xfe\n\xff\n\xfe\n", std::nullopt, 2, ".txt");
    EXPECT_EQ(report.lines_scanned, 2u);
    const std::vector<Row> found = rows(report);
    ASSERT_GE(found.size(), 2u);
    EXPECT_EQ(found[0], (Row{"GLB003", 1, std::nullopt}));
    EXPECT_EQ(found[1], (Row{"GLB003", 2, std::nullopt}));
    // Only end-of-input findings may follow.
    for (std::size_t i = 2; i < found.size(); ++i) EXPECT_NE(found[i].code, "GLB003");
  }
}

}  // namespace
}  // namespace seqvet
