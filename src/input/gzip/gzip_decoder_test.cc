// The gzip decoder through the line source: members made with zlib (never with our own encoder),
// damaged on purpose.

#include "input/gzip/gzip_decoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "input/gzip/gzip_test_util.h"
#include "input/lines/line_source.h"

namespace seqvet {
namespace {

namespace fs = std::filesystem;

using Header = test_support::GzipMemberOptions;
using test_support::gzip_member;

std::string numbered_lines(const std::string& prefix, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += prefix + std::to_string(i * 7919 % 100003) + "\n";
  return text;
}

class GzipDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("seqvet_gz_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct Read {
    std::string bytes;  // every line delivered
    std::string error;  // the failure that ended the reading, if any
  };
  Read read_all(const std::string& stored) {
    const auto path = (dir_ / ("in" + std::to_string(files_++))).string();
    std::ofstream(path, std::ios::binary) << stored;
    Read result;
    auto source = open_input(path);
    if (!source) return {"", "open: " + source.error().text};
    for (;;) {
      const std::size_t before = result.bytes.size();
      auto read = source->read_line_bytes(result.bytes);
      if (!read) {
        result.bytes.resize(before);  // bytes of the broken line are not a line
        result.error = read.error().text;
        return result;
      }
      if (*read == 0) return result;
    }
  }

  fs::path dir_;
  int files_ = 0;
};

// Zero padding after the last member (tape and some archivers write it) ends the stream as the
// member's end does, whatever its length; any other bytes there that do not begin a member are
// one error, whatever their length.
TEST_F(GzipDecoderTest, WhatFollowsTheLastMember) {
  const std::string text = numbered_lines("line ", 3000);
  const std::string member = gzip_member({text});
  const std::string unexpected = "unexpected data after the last gzip member";
  const struct {
    std::string name;
    std::string after;
    std::string error;
  } cases[] = {
      {"nothing", "", ""},
      {"1 zero byte", std::string(1, '\0'), ""},
      {"9 zero bytes", std::string(9, '\0'), ""},
      {"10 zero bytes", std::string(10, '\0'), ""},
      {"100 KiB of zero bytes", std::string(100 * 1024, '\0'), ""},
      {"a newline", "\n", unexpected},
      {"text", "trailing text\n", unexpected},
      {"zero bytes, then text", std::string(40000, '\0') + "x", unexpected},
      {"a byte that is not the second of a header", std::string("\x1F\x00", 2), unexpected},
      {"another member after zero bytes", std::string(5, '\0') + member, unexpected},
      {"a lone first byte of a header", "\x1F", "incomplete deflate stream"},
      {"a header cut short", member.substr(0, 6), "incomplete deflate stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = read_all(member + c.after);
    EXPECT_TRUE(read.bytes == text);
    EXPECT_EQ(read.error, c.error);
  }
  // Before any member, zero bytes are not a gzip stream.
  EXPECT_EQ(read_all(std::string("\x1F\x8B") + std::string(20, '\0')).error, "invalid gzip header");
}

// A fault found at the end of a member, or in the middle of its DEFLATE data, comes after every
// byte decoded before it, as a truncated member does.
TEST_F(GzipDecoderTest, BytesDecodedBeforeAFaultAreDelivered) {
  const std::string record = "@r1\nACGT\n+\nIIII\n";
  const std::string big = numbered_lines("read ", 80000);
  const std::string crc_error = "corrupt gzip stream does not have a matching checksum";
  struct Case {
    std::string name;
    std::string text;
    std::size_t flip;  // offset from the end of the member of the byte damaged
  };
  const Case cases[] = {
      {"one record, CRC-32", record, 8},
      {"one record, length", record, 1},
      {"many buffers, CRC-32", big, 8},
      {"many buffers, length", big, 4},
  };
  for (const auto& c : cases) {
    std::string member = gzip_member({c.text});
    member[member.size() - c.flip] ^= 0x55;
    const Read read = read_all(member);
    EXPECT_EQ(read.bytes.size(), c.text.size()) << c.name;
    EXPECT_TRUE(read.bytes == c.text) << c.name;
    EXPECT_EQ(read.error, crc_error) << c.name;
  }

  // An invalid block type (BTYPE 11) where the second block starts.
  const std::string first = numbered_lines("kept ", 3000);
  std::vector<std::size_t> starts;
  std::string member = gzip_member({first, numbered_lines("lost ", 3000)}, {}, &starts);
  member[starts[1]] = static_cast<char>(0xFF);
  const Read read = read_all(member);
  EXPECT_EQ(read.bytes.size(), first.size());
  EXPECT_TRUE(read.bytes == first);
  EXPECT_EQ(read.error, "corrupt deflate stream");
}

// What a damaged member yields before its fault is found depends on its own bytes only, not on
// the text of the member before it (ISA-L keeps that text as history across a reset). Here the
// damage sets FNAME, so decoding starts inside the DEFLATE data, after the first zero byte.
TEST_F(GzipDecoderTest, ADamagedMemberYieldsTheSameWhateverPrecedesIt) {
  const std::string before[] = {numbered_lines("first ", 9000), numbered_lines("other ", 7000), ""};
  for (int seed = 0; seed < 24; ++seed) {
    std::string damaged = gzip_member({numbered_lines(std::to_string(seed) + "ACGTN\t", 5000)});
    damaged[3] = 0x08;
    std::optional<Read> reference;
    for (const auto& text : before) {
      const Read read = read_all(text.empty() ? damaged : gzip_member({text}) + damaged);
      ASSERT_TRUE(read.bytes.compare(0, text.size(), text) == 0);
      const Read tail{read.bytes.substr(text.size()), read.error};
      if (!reference) reference = tail;
      EXPECT_EQ(tail.bytes, reference->bytes) << "seed " << seed;
      EXPECT_EQ(tail.error, reference->error) << "seed " << seed;
    }
  }
}

// A member header crossing the end of the 32 KiB input buffer, at every offset of the header:
// each member is 32,767 bytes long, so the buffer ends one byte further into each next header.
TEST_F(GzipDecoderTest, HeadersCrossingTheInputBufferAtEveryOffset) {
  const Header header{.header_crc = true,
                      .extra = "XY\x02\x00ab",
                      .name = "reads.fq",
                      .comment = "made by zlib",
                      .level = 0};
  constexpr std::size_t kMemberSize = 32767;
  std::string stored;
  std::string expected;
  for (int member = 0; member < 48; ++member) {
    // Stored blocks: the member's size follows the text's size, byte for byte.
    std::string text;
    std::size_t target = kMemberSize - 100;
    std::string compressed;
    for (int attempt = 0; attempt < 4 && compressed.size() != kMemberSize; ++attempt) {
      text.clear();
      for (int line = 0; text.size() < target; ++line) {
        text += "member " + std::to_string(member) + " line " + std::to_string(line) + "\n";
      }
      text.resize(target - 1);
      text += '\n';
      compressed = gzip_member({text}, header);
      target += kMemberSize - compressed.size();
    }
    ASSERT_EQ(compressed.size(), kMemberSize);
    stored += compressed;
    expected += text;
  }
  const Read read = read_all(stored);
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.bytes.size(), expected.size());
  EXPECT_TRUE(read.bytes == expected);
}

// Serves its bytes in two reads: the first `split` bytes, then the rest.
class SplitStream final : public ByteStream {
 public:
  SplitStream(std::string bytes, std::size_t split) : bytes_(std::move(bytes)), split_(split) {}
  std::expected<std::size_t, IoError> read(char* out, std::size_t capacity) override {
    const std::size_t end = pos_ < split_ ? split_ : bytes_.size();
    const std::size_t n = std::min(capacity, end - pos_);
    bytes_.copy(out, n, pos_);
    pos_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t split_;
  std::size_t pos_ = 0;
};

// Every header field, alone and together, with the input split at every byte of two members.
TEST_F(GzipDecoderTest, HeaderFieldsSplitAnywhere) {
  const Header headers[] = {
      {.header_crc = true},
      {.name = "n.txt", .comment = "a comment"},
      {.extra = "BC\x02\x00\x10\x00", .name = "n.txt"},
      {.header_crc = true, .extra = "ab\x01\x00z", .name = "n", .comment = "c"},
  };
  const std::string texts[] = {"alpha\nbeta\n", "gamma\n"};
  for (const auto& header : headers) {
    const std::string stored = gzip_member({texts[0]}, header) + gzip_member({texts[1]}, header);
    for (std::size_t split = 1; split < stored.size(); ++split) {
      GzipDecoder decoder(std::make_unique<SplitStream>(stored, split));
      std::string out;
      char buffer[256];
      for (;;) {
        auto got = decoder.read(buffer, sizeof buffer);
        ASSERT_TRUE(got) << got.error().text << " at split " << split;
        if (*got == 0) break;
        out.append(buffer, *got);
      }
      ASSERT_EQ(out, texts[0] + texts[1]) << "split " << split;
    }
  }
}

TEST_F(GzipDecoderTest, HeaderFaults) {
  const std::string text = "chr1\t10\t20\n";
  const std::string member = gzip_member({text});
  auto with_flags = [&](char flags) {
    std::string damaged = member;
    damaged[3] = flags;
    return damaged;
  };
  std::string bad_header_crc = gzip_member({text}, {.header_crc = true});
  bad_header_crc[10] ^= 1;
  const std::string long_name(100 * 1024, 'n');
  const std::string named = gzip_member({text}, {.name = long_name, .comment = "c"});
  struct Case {
    std::string name;
    std::string stored;
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      // Reserved flag bits must be zero.
      {"FLG bit 5", with_flags(0x20), "", "invalid gzip header"},
      {"FLG bit 6", with_flags(0x40), "", "invalid gzip header"},
      {"FLG bit 7", with_flags(static_cast<char>(0x80)), "", "invalid gzip header"},
      {"second member FLG bit 7", member + with_flags(static_cast<char>(0x80)), text,
       "invalid gzip header"},
      {"header CRC", bad_header_crc, "", "corrupt gzip stream does not have a matching checksum"},
      // A name longer than the input buffer, followed by a comment.
      {"100 KiB name", named, text, ""},
      {"header cut short", named.substr(0, 5000), "", "incomplete deflate stream"},
      {"name of 2 MiB", gzip_member({text}, {.name = std::string(2 << 20, 'n')}), "",
       "gzip header field too long"},
      // After the last member: bytes that do not begin a header, whether too few to be one or
      // ten that are not one.
      {"9 bytes after", member + std::string(9, '\1'), text,
       "unexpected data after the last gzip member"},
      {"10 bytes after", member + std::string(10, '\1'), text,
       "unexpected data after the last gzip member"},
  };
  for (const auto& c : cases) {
    const Read read = read_all(c.stored);
    EXPECT_EQ(read.bytes, c.bytes) << c.name;
    EXPECT_EQ(read.error, c.error) << c.name;
  }
}

}  // namespace
}  // namespace seqvet
