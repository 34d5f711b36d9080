#include "input/lines/line_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "input/gzip/stream_test_util.h"
#include "utils/byte_scan.h"

namespace seqvet {
namespace {

namespace fs = std::filesystem;

class LineSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("seqvet_ls_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& bytes) {
    const auto path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Compresses with the system gzip, never with our own encoder.
  std::string gzip(const std::string& name, const std::string& text) {
    const auto plain = write(name + ".src", text);
    const auto path = (dir_ / name).string();
    const std::string command = "gzip -c -n '" + plain + "' > '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return path;
  }

  static std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // All lines, or the error text in place of the line that failed.
  static std::vector<std::string> lines(const std::string& path, InputOptions options = {}) {
    std::vector<std::string> out;
    auto source = open_input(path, options);
    if (!source) return {"open: " + source.error().text};
    for (;;) {
      std::string line;
      auto read = source->read_line_bytes(line);
      if (!read) {
        out.push_back("error: " + read.error().text);
        break;
      }
      if (*read == 0) break;
      EXPECT_EQ(*read, line.size());
      out.push_back(line);
    }
    return out;
  }

  static std::size_t thread_count() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) ++count;
    return count;
  }

  fs::path dir_;
};

using Lines = std::vector<std::string>;

TEST_F(LineSourceTest, PlainLinesKeepTheirBytes) {
  EXPECT_EQ(lines(write("a.txt", "A\r\nb\rc\n\nlast")), (Lines{"A\r\n", "b\rc\n", "\n", "last"}));
  EXPECT_EQ(lines(write("nul.txt", std::string("x\0y\n", 4))), (Lines{std::string("x\0y\n", 4)}));
  EXPECT_EQ(lines(write("empty.txt", "")), Lines{});
}

TEST_F(LineSourceTest, GzipDetectedByContentNotName) {
  EXPECT_EQ(lines(gzip("hidden", "one\ntwo\n")), (Lines{"one\n", "two\n"}));
  // A plain file whose name ends in .gz is read as plain text.
  EXPECT_EQ(lines(write("plain.vcf.gz", "not compressed\n")), (Lines{"not compressed\n"}));
}

TEST_F(LineSourceTest, EmptyFileUsesTheName) {
  EXPECT_EQ(lines(write("empty.txt", "")), Lines{});
  // An empty .gz file goes to the decoder, which sees no member at all.
  EXPECT_EQ(lines(write("empty.VCF.GZ", "")), Lines{});
}

// Bytes put back come first, then the rest of the stream, wherever the read had got to.
TEST_F(LineSourceTest, UnreadBytesAreReadAgainFirst) {
  std::string text;
  for (int i = 0; text.size() < 400 * 1024; ++i) text += "line " + std::to_string(i) + "\t.\n";
  for (const auto& path : {write("u.txt", text), gzip("u.gz", text)}) {
    auto source = open_input(path);
    ASSERT_TRUE(source);
    std::string head;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(source->read_line_bytes(head));
    source->unread(head);
    source->unread("");
    std::string all;
    for (;;) {
      TabOffsets<2> tabs;  // the path the linters read by
      auto line = source->next_line(tabs);
      ASSERT_TRUE(line);
      if (line->empty()) break;
      all += *line;
    }
    EXPECT_EQ(all.size(), text.size());
    EXPECT_TRUE(all == text);
  }
}

// Bytes looked at are not consumed: the window grows as asked, across refills and blocks, and
// every read after delivers the whole stream, then its end or its error.
TEST_F(LineSourceTest, LookingAheadConsumesNothing) {
  std::string text;
  for (int i = 0; text.size() < 600 * 1024; ++i) text += "row " + std::to_string(i) + "\n";
  const std::string gz = read_file(gzip("l.gz", text));
  const struct {
    std::string name;
    std::string path;
    std::string error;
  } files[] = {
      {"plain", write("l.txt", text), ""},
      {"gzip", gzip("l2.gz", text), ""},
      {"gzip cut short", write("cut.gz", gz.substr(0, gz.size() / 2)), "incomplete deflate stream"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    auto source = open_input(f.path);
    ASSERT_TRUE(source);
    std::string first;
    ASSERT_TRUE(source->read_line_bytes(first));
    const std::string_view rest = std::string_view(text).substr(first.size());
    // Nothing read for a look at what is gathered; one more read per call while fewer than asked.
    EXPECT_TRUE(rest.starts_with(source->look_ahead(0).bytes));
    for (const std::size_t max : {std::size_t{10}, std::size_t{200000}, std::size_t{5} << 20}) {
      LineSource::LookAhead view = source->look_ahead(max);
      for (std::size_t before = 0; view.bytes.size() < max && !view.ends;) {
        before = view.bytes.size();
        view = source->look_ahead(max);
        ASSERT_TRUE(view.bytes.size() > before || view.ends);
      }
      EXPECT_TRUE(view.bytes == rest.substr(0, view.bytes.size()));
      if (f.error.empty()) {
        EXPECT_GE(view.bytes.size(), std::min(max, rest.size()));
        EXPECT_EQ(view.ends, view.bytes.size() == rest.size());
      } else {
        EXPECT_EQ(view.failed, view.ends);
      }
    }
    std::string all = first;
    for (;;) {
      const std::size_t before = all.size();
      auto read = source->read_line_bytes(all);
      if (!read) {
        all.resize(before);
        EXPECT_EQ(read.error().text, f.error);
        break;
      }
      if (*read == 0) {
        EXPECT_EQ(f.error, "");
        break;
      }
    }
    EXPECT_TRUE(std::string_view(text).starts_with(all));
    if (f.error.empty()) {
      EXPECT_EQ(all.size(), text.size());
    }
  }
}

TEST_F(LineSourceTest, ConcatenatedMembersReadAsOneStream) {
  const auto first = read_file(gzip("1.gz", "alpha\nbe"));
  const auto second = read_file(gzip("2.gz", "ta\ngamma\n"));
  // The line "beta" spans the member boundary.
  EXPECT_EQ(lines(write("both.gz", first + second)), (Lines{"alpha\n", "beta\n", "gamma\n"}));
}

TEST_F(LineSourceTest, TruncatedAndCorruptGzipReportDecoderErrors) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line number " + std::to_string(i * 7919 % 10007) + "\n";
  const auto whole = read_file(gzip("big.gz", text));

  const auto truncated = lines(write("cut.gz", whole.substr(0, whole.size() / 2)));
  ASSERT_GT(truncated.size(), 1u);
  EXPECT_EQ(truncated.back(), "error: incomplete deflate stream");
  EXPECT_EQ(truncated.front(), "line number 0\n");

  std::string bad_crc = whole;
  bad_crc[bad_crc.size() - 8] ^= 0x55;
  EXPECT_EQ(lines(write("crc.gz", bad_crc)).back(),
            "error: corrupt gzip stream does not have a matching checksum");

  std::string bad_method = whole;
  bad_method[2] = 7;
  EXPECT_EQ(lines(write("method.gz", bad_method)), (Lines{"error: invalid gzip header"}));

  std::string bad_data = whole;
  for (std::size_t i = 10; i < 60; ++i) bad_data[i] = static_cast<char>(0xFF);
  EXPECT_EQ(lines(write("data.gz", bad_data)).back(), "error: corrupt deflate stream");
}

// Lines read in chunks (read_lines) are those read one by one, with the same failure after them,
// whatever the chunk size, whether the stream lends its blocks, and after a look ahead.
TEST_F(LineSourceTest, ChunksOfLinesAreTheLinesOneByOne) {
  std::string text;
  for (int i = 0; i < 30000; ++i) text += "row " + std::to_string(i * 7919 % 10007) + "\tx\n";
  text += "last line without its end";
  const auto whole = read_file(gzip("big.gz", text));
  const std::vector<std::string> paths = {write("plain.txt", text), gzip("big.gz", text),
                                          write("cut.gz", whole.substr(0, whole.size() / 2))};
  InputOptions background;
  background.background_decoding = true;
  for (const std::string& path : paths) {
    for (const InputOptions& options : {InputOptions{}, background}) {
      const Lines expected = lines(path, options);
      for (const std::size_t want :
           {std::size_t{1}, std::size_t{9}, std::size_t{70000}, std::size_t{1} << 20}) {
        for (const bool look : {false, true}) {
          auto source = open_input(path, options);
          ASSERT_TRUE(source.has_value());
          if (look) (void)source->look_ahead(100);
          Lines got;
          for (;;) {
            std::string chunk;
            auto read = source->read_lines(chunk, want);
            if (!read) {
              got.push_back("error: " + read.error().text);
              break;
            }
            if (*read == 0) break;
            ASSERT_EQ(*read, chunk.size());
            for (std::size_t start = 0; start < chunk.size();) {
              const std::size_t lf = chunk.find('\n', start);
              const std::size_t end = lf == std::string::npos ? chunk.size() : lf + 1;
              got.push_back(chunk.substr(start, end - start));
              start = end;
            }
          }
          EXPECT_EQ(got, expected) << path << " want " << want << " look " << look;
        }
      }
    }
  }
}

TEST_F(LineSourceTest, BackgroundDecodingDeliversTheSameLinesAndErrors) {
  std::string text;
  for (int i = 0; i < 60000; ++i) text += "record " + std::to_string(i * 104729LL % 99991) + "\n";
  const auto whole = read_file(gzip("whole.gz", text));
  const auto second = read_file(gzip("second.gz", "tail line\n"));
  const std::string inputs[] = {whole + second, whole.substr(0, whole.size() * 2 / 3)};
  int n = 0;
  const InputOptions background{.background_decoding = true};
  for (const auto& input : inputs) {
    const auto path = write("in" + std::to_string(n++) + ".gz", input);
    const auto direct = lines(path);
    const auto threaded = lines(path, background);
    EXPECT_GT(direct.size(), 1000u);
    EXPECT_EQ(direct, threaded);
  }
  // The option belongs to each reader: only the one opened with it starts a helper thread, and
  // a reader that stops early does not leave its helper running. The input decodes to more than
  // the helper may hold ahead, so the helper is still waiting when the reader ends.
  const auto path = write("early.gz", whole + whole + whole);
  const std::size_t threads_before = thread_count();
  {
    auto direct = open_input(path);
    ASSERT_TRUE(direct);
    EXPECT_EQ(thread_count(), threads_before);
    auto threaded = open_input(path, background);
    ASSERT_TRUE(threaded);
    EXPECT_EQ(thread_count(), threads_before + 1);
    std::string line;
    ASSERT_TRUE(threaded->read_line_bytes(line));
    ASSERT_TRUE(direct->read_line_bytes(line));
  }
  // A joined thread may linger in /proc for a moment after join returns.
  for (int wait = 0; wait < 100 && thread_count() != threads_before; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(thread_count(), threads_before);
}

TEST_F(LineSourceTest, LongLineDeliveredWhole) {
  const std::string big(10 * 1000 * 1000, 'A');
  const auto path = write("long.txt", big + "\nshort\n");
  auto source = open_input(path);
  ASSERT_TRUE(source);
  auto first = source->next_line();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), big.size() + 1);
  auto second = source->next_line();
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, "short\n");
  auto end = source->next_line();
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->empty());
}

// Lines of every length, many of them straddling the ends of the read buffer, come out with the
// same bytes and the same TAB offsets as a plain reading of the file finds.
TEST_F(LineSourceTest, TabOffsetsComeWithEachLine) {
  std::string text;
  for (std::size_t i = 0; text.size() < 300 * 1024; ++i) {
    std::string line(i % 97, 'x');
    for (std::size_t j = i % 5; j < line.size(); j += 3 + i % 7) line[j] = '\t';
    text += line + (i % 11 == 0 ? "\r\n" : "\n");
  }
  text += "\tlast\tline\twithout\tend";
  auto source = open_input(write("tabs.txt", text));
  ASSERT_TRUE(source);
  std::size_t at = 0;
  for (;;) {
    TabOffsets<4> tabs;
    auto line = source->next_line(tabs);
    ASSERT_TRUE(line);
    if (line->empty()) break;
    const std::size_t lf = text.find('\n', at);
    const std::string expected = text.substr(at, lf == std::string::npos ? lf : lf + 1 - at);
    ASSERT_EQ(*line, expected);
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < expected.size() && offsets.size() < 4; ++i) {
      if (expected[i] == '\t') offsets.push_back(i);
    }
    ASSERT_EQ(tabs.found, offsets.size()) << at;
    for (std::size_t i = 0; i < offsets.size(); ++i) EXPECT_EQ(tabs.offsets[i], offsets[i]) << at;
    at += expected.size();
  }
  EXPECT_EQ(at, text.size());
}

// The linters keep one scanner for the whole file. Through refills of the read buffer, decoded
// text lent in recycled blocks (BGZF jobs of equal size, lines spanning them), and bytes put back
// after a look at the first lines, every line comes with its own bytes and TABs.
TEST_F(LineSourceTest, OneScannerServesEveryLineThroughRefills) {
  std::string text;
  for (std::size_t i = 0; text.size() < 3 * 1024 * 1024; ++i) {
    std::string line((i * 7919) % 181, 'x');
    for (std::size_t j = i % 3; j < line.size(); j += 2 + i % 9) line[j] = '\t';
    text += line + "\n";
  }
  std::string bgzf;
  for (std::size_t at = 0; at < text.size(); at += 65280) {
    bgzf += test_support::bgzf_block(std::string_view(text).substr(at, 65280));
  }
  bgzf += test_support::bgzf_block("");
  const struct {
    std::string name;
    std::string path;
    InputOptions options;
  } files[] = {
      {"plain", write("walk.txt", text), {}},
      {"gzip", gzip("walk.gz", text), {}},
      {"BGZF", write("walk.bgz", bgzf), {.bgzf_threads = 2}},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    auto source = open_input(f.path, f.options);
    ASSERT_TRUE(source);
    std::string head;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(source->read_line_bytes(head));
    source->unread(head);
    TabOffsets<4> tabs;
    std::size_t at = 0;
    for (;;) {
      auto line = source->next_line(tabs);
      ASSERT_TRUE(line);
      if (line->empty()) break;
      const std::size_t lf = text.find('\n', at);
      ASSERT_EQ(*line, std::string_view(text).substr(at, lf + 1 - at)) << at;
      std::size_t found = 0;
      for (std::size_t i = 0; i < line->size() && found < 4; ++i) {
        if ((*line)[i] != '\t') continue;
        ASSERT_EQ(tabs.offsets[found++], i) << at;
      }
      ASSERT_EQ(tabs.found, found) << at;
      at = lf + 1;
    }
    EXPECT_EQ(at, text.size());
  }
}

TEST_F(LineSourceTest, ReadLineTextRejectsInvalidUtf8AndMovesOn) {
  auto source = open_input(write("u.txt", "ok\n\xFF\xFE\nafter\n"));
  ASSERT_TRUE(source);
  std::string buffer = "keep:";
  ASSERT_TRUE(source->read_line_text(buffer));
  EXPECT_EQ(buffer, "keep:ok\n");
  auto bad = source->read_line_text(buffer);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text, "stream did not contain valid UTF-8");
  EXPECT_EQ(buffer, "keep:ok\n");
  ASSERT_TRUE(source->read_line_text(buffer));
  EXPECT_EQ(buffer, "keep:ok\nafter\n");
}

TEST_F(LineSourceTest, OpenFailuresCarryTheSystemText) {
  auto missing = open_input((dir_ / "missing.vcf").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "No such file or directory (os error 2)");
  auto directory = open_input(dir_.string());
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().text, "Is a directory (os error 21)");
}

}  // namespace
}  // namespace seqvet
