#include "fixer/fix_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "fixer/fix_test_util.h"

namespace seqvet {
namespace {

// Enough text for several buffer flushes, with one write larger than the buffer.
std::string sample_text() {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "chr1\t" + std::to_string(i) + "\t.\tA\tT\n";
  return text;
}

// Small writes, then one larger than the buffer, then small ones again.
void write_in_pieces(FixWriter& writer, std::string_view text) {
  const std::size_t sizes[] = {10, 20000};
  for (std::size_t size : sizes) {
    ASSERT_TRUE(writer.write(text.substr(0, size)).has_value());
    text.remove_prefix(std::min(size, text.size()));
  }
  for (; !text.empty(); text.remove_prefix(std::min<std::size_t>(37, text.size()))) {
    ASSERT_TRUE(writer.write(text.substr(0, 37)).has_value());
  }
}

TEST(FixWriterTest, PlainWritesBytesUnchanged) {
  testing::ScratchDir dir;
  const std::string text = sample_text();
  auto writer = FixWriter::create(dir.file("out"), FixWriter::Compression::Plain);
  ASSERT_TRUE(writer.has_value());
  write_in_pieces(*writer, text);
  ASSERT_TRUE(writer->finish().has_value());
  EXPECT_EQ(testing::read_file(dir.file("out")), text);
}

TEST(FixWriterTest, GzipWritesOneMemberWithFixedHeader) {
  const std::string header("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10);
  for (const std::string& text : {sample_text(), std::string()}) {
    SCOPED_TRACE(text.size());
    testing::ScratchDir dir;
    auto writer = FixWriter::create(dir.file("out"), FixWriter::Compression::Gzip);
    ASSERT_TRUE(writer.has_value());
    write_in_pieces(*writer, text);
    ASSERT_TRUE(writer->finish().has_value());
    const std::string bytes = testing::read_file(dir.file("out"));
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(bytes.substr(0, 10), header);
    EXPECT_EQ(testing::gunzip(bytes), text);
  }
}

TEST(FixWriterTest, FullDeviceReportsSystemText) {
  for (auto compression : {FixWriter::Compression::Plain, FixWriter::Compression::Gzip}) {
    auto writer = FixWriter::create("/dev/full", compression);
    ASSERT_TRUE(writer.has_value());
    auto written = writer->write("chr1\t1\n");
    if (written) written = writer->finish();
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().text, "No space left on device (os error 28)");
  }
}

TEST(FixWriterTest, MissingDirectoryReportsSystemText) {
  auto writer = FixWriter::create("/nonexistent-dir/out.vcf", FixWriter::Compression::Plain);
  ASSERT_FALSE(writer.has_value());
  EXPECT_EQ(writer.error().text, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace seqvet
