#include "fixer/fix_fastq.h"

#include <gtest/gtest.h>

#include <string>

#include "fixer/fix_test_util.h"

namespace seqvet {
namespace {

constexpr std::string_view kRecord = "@r\nACGT\n+\nIIII\n";

struct FastqCase {
  std::string name;
  std::string input;
  std::string expected;
  std::uint64_t stripped = 0;
  std::uint64_t crlf = 0;
  bool fix_line_endings = true;
};

const FastqCase kFastqCases[] = {
    {"two whole records kept", std::string(kRecord) + std::string(kRecord),
     std::string(kRecord) + std::string(kRecord)},
    {"ten lines lose the last two", std::string(kRecord) + std::string(kRecord) + "@r3\nAC\n",
     std::string(kRecord) + std::string(kRecord), 2},
    {"blank lines count as record lines", "@r\n\n+\n\n@s\n", "@r\n\n+\n\n", 1},
    {"crlf converted", "@r\r\nAC\r\n+\r\nII\r\n", "@r\nAC\n+\nII\n", 0, 4},
    {"crlf kept without line-end repair", "@r\r\nAC\r\n+\r\nII\r\n", "@r\r\nAC\r\n+\r\nII\r\n", 0,
     0, false},
    {"missing final line feed added", "@r\nAC\n+\nII", "@r\nAC\n+\nII\n"},
    {"bytes passed through undecoded", "@r\xFF\nAC\n+\nII\n", "@r\xFF\nAC\n+\nII\n"},
    {"empty input", "", ""},
};

TEST(FixFastqTest, Table) {
  for (const FastqCase& c : kFastqCases) {
    SCOPED_TRACE(c.name);
    FixStats stats;
    const std::string output = testing::transform_bytes(c.input, [&](auto& source, auto& writer) {
      return fix_fastq(source, writer, c.fix_line_endings, true, stats);
    });
    EXPECT_EQ(output, c.expected);
    EXPECT_EQ(stats.stripped_fastq_lines, c.stripped);
    EXPECT_EQ(stats.crlf_lines, c.crlf);
  }
}

}  // namespace
}  // namespace seqvet
