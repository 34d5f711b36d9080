/*
 * Checks fix_fastq in two ways: a table compares output and counters for input it accepts, and a
 * second test checks the exact error for records that have shifted. The table goes through a
 * helper that returns the output bytes, whereas the failure test opens its own source and writer
 * so that it can inspect the returned error.
 */
#include "fixer/fix_fastq.h"

#include <gtest/gtest.h>

#include <string>

#include "fixer/fix_test_util.h"

namespace seqvet {
namespace {

constexpr std::string_view kRecord = "@r\nACGT\n+\nIIII\n";

// Rows are filled by position, so the order of the fields matters; those with defaults come last
// and let a row stop early.
struct FastqCase {
  std::string name;
  std::string input;
  std::string expected;
  std::uint64_t stripped = 0;
  std::uint64_t crlf = 0;
  bool fix_line_endings = true;
  std::uint64_t removed = 0;
};

// Ten lines are two records of four plus two held lines, so `stripped` is 2. In the row with blank
// lines before, between and after, four are removed, and `crlf` stays 0 although two of them end
// in CR LF, because blank lines are dropped before line ends are converted.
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
    // The linter skips an empty line where a record would start; so does the fixer.
    {"blank line between records dropped", std::string(kRecord) + "\n" + std::string(kRecord),
     std::string(kRecord) + std::string(kRecord), 0, 0, true, 1},
    {"blank lines before, between and after", "\r\n\n@r\nAC\n+\nII\n\r\n@s\nAC\n+\nII\n\n",
     "@r\nAC\n+\nII\n@s\nAC\n+\nII\n", 0, 0, true, 4},
    {"blank line inside a record kept", "@r\n\n+\n\n", "@r\n\n+\n\n"},
    {"blank line then a tail", std::string(kRecord) + "\n@s\nAC\n", std::string(kRecord), 2, 0,
     true, 1},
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
    EXPECT_EQ(stats.removed_blank_lines, c.removed);
  }
}

// A record whose line 1 lacks "@" or whose line 3 lacks "+" means a line is missing or extra:
// grouping by four would cut intact records, so the fix stops at the first such line.
TEST(FixFastqTest, MisalignedRecordsFailAtTheFirstShiftedLine) {
  const std::pair<std::string, int> cases[] = {
      {"@r1\nACGT\nIIII\n@r2\nCCCC\n+\nIIII\n@r3\nGGGG\n+\nIIII\n", 3},
      {std::string(kRecord) + "IIII\n" + std::string(kRecord), 5},
      {std::string(kRecord) + "\n>r\nACGT\n+\nIIII\n", 6},
      {std::string(kRecord) + "@s\nAC\nII\n", 7},  // the incomplete tail is not a record either
      {"@r\nACGT\n\nIIII\n", 3},                   // an empty separator line
  };
  for (const auto& [input, line] : cases) {
    SCOPED_TRACE(input);
    testing::ScratchDir dir;
    auto source = open_input(dir.write("in", input));
    auto writer = FixWriter::create(dir.file("out"), FixWriter::Compression::Plain);
    // Both must have opened before they are dereferenced below.
    ASSERT_TRUE(source && writer);
    FixStats stats;
    const auto done = fix_fastq(*source, *writer, true, true, stats);
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().text, "FASTQ records are misaligned at line " + std::to_string(line) +
                                     " (a line is missing or extra); fix only drops an incomplete "
                                     "final record");
    // The misalignment error returns before the tail is counted, even where lines of an unfinished
    // record are already held.
    EXPECT_EQ(stats.stripped_fastq_lines, 0u);
  }
}

}  // namespace
}  // namespace seqvet
