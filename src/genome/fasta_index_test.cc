/*
 * Checks the index builder against expected .fai texts and failure messages, and the parser
 * against good and bad lines. Builder cases go through index_of(), which compares the result of
 * one whole feed with that of single bytes, so state lost between pieces shows up.
 */
#include "genome/fasta_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace seqvet {
namespace {

// The index of `text` fed whole and fed one byte at a time: both must agree.
std::expected<std::string, std::string> index_of(const std::string& text) {
  FastaIndexBuilder whole;
  whole.feed(text);
  auto entries = whole.finish();
  FastaIndexBuilder bytes;
  for (char c : text) bytes.feed(std::string_view(&c, 1));
  auto byte_entries = bytes.finish();
  EXPECT_EQ(entries.has_value(), byte_entries.has_value());
  if (!entries) {
    EXPECT_EQ(entries.error(), byte_entries.error());
    return std::unexpected(entries.error());
  }
  EXPECT_EQ(fasta_index_text(*entries), fasta_index_text(*byte_entries));
  return fasta_index_text(*entries);
}

TEST(FastaIndexBuilderTest, IndexesWhatSamtoolsFaidxIndexes) {
  // Expected texts as samtools faidx writes them.
  const struct {
    std::string_view name;
    std::string fasta;
    std::string fai;
  } cases[] = {
      {"two sequences", ">chr1 desc\nACGT\nAC\n>chr2\nTTTTT\n",
       "chr1\t6\t11\t4\t5\nchr2\t5\t25\t5\t6\n"},
      {"CR LF lines", ">a\r\nACG\r\nA\r\n", "a\t4\t4\t3\t5\n"},
      {"no final line end", ">a\nACGT\nAC", "a\t6\t3\t4\t5\n"},
      {"empty sequence", ">a\n>b\nAC\n", "b\t2\t6\t2\t3\n"},
      {"blank lines after a sequence", ">a\nAC\n\n\n>b\nG\n", "a\t2\t3\t2\t3\nb\t1\t11\t1\t2\n"},
      {"a name ends at a TAB", ">a\tb\nA\n", "a\t1\t5\t1\t2\n"},
      {"a repeated name keeps its first sequence", ">a\nAC\n>a\nGGG\n", "a\t2\t3\t2\t3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(index_of(c.fasta), c.fai);
  }
}

TEST(FastaIndexBuilderTest, RefusesWhatCannotBeIndexed) {
  const struct {
    std::string fasta;
    std::string failure;
  } cases[] = {
      {"ACGT\n>a\nAC\n", "line 1 holds sequence before the first header"},
      {">a\nAC\nACGT\n", "line 3 of sequence 'a' differs in length from the lines before it"},
      {">a\nACGT\nAC\nAC\n", "line 4 of sequence 'a' differs in length from the lines before it"},
      {">a\nACGT\n\nAC\n", "blank line 3 lies inside sequence 'a'"},
      {">\nAC\n", "the header on line 1 has no name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fasta);
    const auto index = index_of(c.fasta);
    ASSERT_FALSE(index);
    EXPECT_EQ(index.error(), c.failure);
  }
}

TEST(FastaIndexTest, ParsesIndexLines) {
  const auto entries = parse_fasta_index("chr1\t6\t11\t4\t5\nreads\t3\t4\t3\t4\t9\n");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].offset_of(5), 11u + 5 + 1);  // second line, second base
  // Base 5, the last, lies at 17, and the end is one past it.
  EXPECT_EQ((*entries)[0].end_offset(), 18u);
  // The lines fail for different reasons: a missing fifth column, a length that is no number, and
  // 6 bases at 0 per line.
  for (const char* bad : {"chr1\t6\t11\t4\n", "chr1\tx\t11\t4\t5\n", "chr1\t6\t11\t0\t5\n"}) {
    EXPECT_FALSE(parse_fasta_index(bad)) << bad;
  }
}

}  // namespace
}  // namespace seqvet
