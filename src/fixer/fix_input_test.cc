#include "fixer/fix_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "fixer/fix_test_util.h"

namespace seqvet {
namespace {

using testing::ScratchDir;

// Every line the reader of an opened input delivers, terminators included.
std::string all_bytes(LineSource& source) {
  std::string bytes;
  for (;;) {
    auto read = source.read_line_bytes(bytes);
    EXPECT_TRUE(read.has_value());
    if (!read || *read == 0) return bytes;
  }
}

// The output follows the input: BGZF for BGZF, gzip for gzip content, and otherwise the name.
TEST(FixInputTest, CompressionFromContentOrElseTheName) {
  ScratchDir dir;
  const std::string text = "chr1\t1\t2\n";
  const struct {
    std::string name;
    std::string path;
    OutputCompression expected;
  } cases[] = {
      {"empty, plain name", dir.write("e.txt", ""), OutputCompression::Plain},
      {"empty, .bgz name", dir.write("e.bgz", ""), OutputCompression::Gzip},
      {"one byte, .GZ name", dir.write("one.GZ", "x"), OutputCompression::Gzip},
      {"plain content, .gz name", dir.write("plain.bed.gz", text), OutputCompression::Gzip},
      {"plain content, plain name", dir.write("plain.bed", text), OutputCompression::Plain},
      {"gzip content, plain name", dir.write_gzip("hidden", text), OutputCompression::Gzip},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto opened = open_fix_input(c.path);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->input.compression, c.expected);
  }
}

// A pipe is read once: the bytes looked at to choose the compression still reach the reader,
// and the compression of a gzip stream is seen although nothing can seek back.
TEST(FixInputTest, PipeKeepsItsFirstBytes) {
  ScratchDir dir;
  const std::string text = "chr1\t1\t2\nchr1\t5\t9\n";
  const std::string compressed = testing::read_file(dir.write_gzip("x.gz", text));
  for (const std::string& bytes : {text, compressed}) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fds[1]);
    auto opened = open_fix_input("/dev/fd/" + std::to_string(fds[0]));
    ::close(fds[0]);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->input.compression,
              bytes == text ? OutputCompression::Plain : OutputCompression::Gzip);
    EXPECT_EQ(all_bytes(opened->source), text);
  }
}

}  // namespace
}  // namespace seqvet
