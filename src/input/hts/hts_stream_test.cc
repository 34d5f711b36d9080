/*
 * Reads BAM data back through open_input and compares the lines with the SAM text they were made
 * from. The fixture has htslib write the BAM into a temporary directory, read_back opens those
 * bytes, whole or cut, as a file or a pipe, and lines_of gathers the lines, ending with the error
 * if one occurs. Since the expected lines are the SAM text itself, a change in formatting, order
 * or count shows up.
 */
#include "input/hts/hts_stream.h"

#include <gtest/gtest.h>
#include <htslib/sam.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "input/lines/line_source.h"

namespace seqvet {
namespace {

namespace fs = std::filesystem;

const std::string kSam =
    "@HD\tVN:1.6\tSO:coordinate\n"
    "@SQ\tSN:chr1\tLN:100000000\n";

// SAM text of `records` alignments on chr1.
std::string sam_text(int records) {
  std::string text = kSam;
  // Positions rise by 5 with each record, matching the declared coordinate order: record 20000 is
  // r20000 at 100000, well inside chr1's length.
  for (int i = 1; i <= records; ++i) {
    const std::string name = std::to_string(i);
    const std::string pos = std::to_string(i * 5);
    text.append("r").append(name).append("\t0\tchr1\t").append(pos);
    text.append("\t60\t4M\t*\t0\t0\tACGT\tIIII\n");
  }
  return text;
}

class HtsStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running at the same time out of each other's
    // directory.
    dir_ = fs::temp_directory_path() /
           ("seqvet_hts_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The BAM htslib writes for `sam`, as bytes.
  std::string bam_of(const std::string& sam) {
    const std::string text_path = (dir_ / "in.sam").string();
    const std::string bam_path = (dir_ / "out.bam").string();
    // The temporary stream is destroyed at the end of this statement, so the text is written out
    // before sam_open reads it.
    std::ofstream(text_path, std::ios::binary) << sam;
    samFile* in = sam_open(text_path.c_str(), "r");
    samFile* out = sam_open(bam_path.c_str(), "wb");
    sam_hdr_t* header = sam_hdr_read(in);
    EXPECT_EQ(sam_hdr_write(out, header), 0);
    bam1_t* record = bam_init1();
    while (sam_read1(in, header, record) >= 0) EXPECT_GE(sam_write1(out, header, record), 0);
    bam_destroy1(record);
    sam_hdr_destroy(header);
    sam_close(in);
    // Closing writes what is still buffered and the end-of-file block, so it has to come before
    // the bytes are read.
    EXPECT_EQ(sam_close(out), 0);
    std::ifstream bam(bam_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(bam), {});
  }

  // The lines of `source`, with the error text in place of the line that failed.
  static std::vector<std::string> lines_of(LineSource& source) {
    std::vector<std::string> out;
    for (;;) {
      std::string line;
      auto read = source.read_line_bytes(line);
      if (!read) {
        out.push_back("error: " + read.error().text);
        break;
      }
      if (*read == 0) break;
      out.push_back(line);
    }
    return out;
  }

  static std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\n', start);
      // The newline stays in the line, as read_line_bytes keeps it. The text must end in one:
      // otherwise find gives npos and start wraps round to 0.
      out.push_back(text.substr(start, end - start + 1));
      start = end + 1;
    }
    return out;
  }

  // `bytes` read from a file, or from a pipe fed by another thread (which cannot seek).
  std::vector<std::string> read_back(const std::string& bytes, bool through_pipe,
                                     InputOptions options = {}) {
    if (!through_pipe) {
      const std::string path = (dir_ / "x.bam").string();
      std::ofstream(path, std::ios::binary) << bytes;
      auto source = open_input(path, options);
      // A failed open becomes a single line, so the caller's comparison shows the reason.
      if (!source) return {"open: " + source.error().text};
      EXPECT_EQ(source->binary_format(), BinaryFormat::Bam);
      return lines_of(*source);
    }
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    // A pipe can hold less than the whole BAM, so writing on this thread could block before
    // anything reads it. Closing the write end afterwards is what lets the reader see the end of
    // the data.
    std::thread writer([&] {
      std::string_view rest = bytes;
      while (!rest.empty()) {
        const ssize_t n = ::write(ends[1], rest.data(), rest.size());
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      ::close(ends[1]);
    });
    std::vector<std::string> out;
    {
      LineSource source = open_input(InputFile(ends[0]), "-", options);
      EXPECT_EQ(source.binary_format(), BinaryFormat::Bam);
      out = lines_of(source);
    }
    writer.join();
    return out;
  }

  fs::path dir_;
};

TEST_F(HtsStreamTest, RecordsReadAsTheirSamTextFromAFileOrAPipe) {
  const std::string sam = sam_text(20000);  // several BGZF blocks and read blocks
  const std::string bam = bam_of(sam);
  for (const bool pipe : {false, true}) {
    for (const bool threads : {false, true}) {
      SCOPED_TRACE(std::string(pipe ? "pipe" : "file") + (threads ? ", threads" : ""));
      EXPECT_EQ(read_back(bam, pipe, InputOptions{threads}), split_lines(sam));
    }
  }
}

TEST_F(HtsStreamTest, TruncationFailsAfterTheRecordsBeforeIt) {
  const std::string sam = sam_text(20000);
  const std::string bam = bam_of(sam);
  const std::vector<std::string> all = split_lines(sam);
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  };
  // The 28 bytes are BGZF's empty closing block: without them the records are still whole and only
  // the marker is missed.
  const Case cases[] = {
      {"cut in a block", bam.substr(0, bam.size() / 2),
       "error: BAM file is truncated: its last BGZF block is incomplete and its end-of-file "
       "marker is missing"},
      {"without the end-of-file block", bam.substr(0, bam.size() - 28),
       "error: BAM file has no end-of-file marker: it is probably truncated"},
  };
  for (const auto& c : cases) {
    for (const bool pipe : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (pipe ? ", pipe" : ", file"));
      std::vector<std::string> got = read_back(c.bytes, pipe, InputOptions{true});
      ASSERT_FALSE(got.empty());
      // Through a pipe the end-of-file marker cannot be looked for first: a block cut short
      // cannot be told from a corrupt one.
      const std::string expected_error =
          pipe && c.error.find("is truncated") != std::string::npos
              ? "error: BAM data is corrupt or truncated: a BGZF block cannot be decoded"
              : c.error;
      EXPECT_EQ(got.back(), expected_error);
      got.pop_back();
      // std::equal reads as many elements of all as got has, so a longer got must stop the test
      // here.
      ASSERT_LE(got.size(), all.size());
      // An early error after hardly any lines would also pass the prefix check, hence the lower
      // bound.
      EXPECT_GT(got.size(), 1000u);
      EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin()));
    }
  }
}

}  // namespace
}  // namespace seqvet
