// The parallel BGZF decoder held against the serial decoder over the same bytes: whole files,
// blocks of every size, and files damaged in every way the serial decoder must report.

#include "input/bgzf/bgzf_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "input/bgzf/bgzf_probe.h"
#include "input/bgzf/bgzf_test_util.h"
#include "input/gzip/gzip_decoder.h"

namespace seqvet {
namespace {

using test_support::bgzf_block;
using test_support::Decoded;
using test_support::MemoryStream;

const std::string kEofBlock = bgzf_block("");

// Text lines of varied length, so that lines cross block and job boundaries everywhere.
std::string sample_text(std::size_t size, unsigned seed = 1) {
  std::string text;
  std::uint32_t x = seed;
  while (text.size() < size) {
    x = x * 1103515245 + 12345;
    const std::size_t length = 1 + (x >> 16) % 150;
    for (std::size_t i = 0; i < length; ++i) text += "ACGTN\t"[(x >> (i % 13)) % 6];
    text += '\n';
  }
  text.resize(size);
  return text;
}

// `text` cut into blocks of the given sizes in turn (the last size repeats), then the EOF block.
std::string bgzf_file(const std::string& text, const std::vector<std::size_t>& sizes,
                      bool eof_block = true, int level = 6) {
  std::string file;
  std::size_t pos = 0, i = 0;
  while (pos < text.size()) {
    const std::size_t size = std::min(sizes[std::min(i++, sizes.size() - 1)], text.size() - pos);
    file += bgzf_block(text.substr(pos, size), level);
    pos += size;
  }
  if (eof_block) file += kEofBlock;
  return file;
}

Decoded serial(const std::string& file) { return test_support::decode_serially(file); }

Decoded parallel(const std::string& file, unsigned helpers, std::size_t chunk = 1 << 20) {
  return test_support::decode_in_parallel(file, helpers, chunk);
}

// The parallel decoder on the reader's thread alone, with 1 and 3 helpers, and through short
// reads, gives the serial result.
void expect_as_serial(const std::string& file) {
  const Decoded expected = serial(file);
  for (unsigned helpers : {0U, 1U, 3U}) {
    SCOPED_TRACE("helpers " + std::to_string(helpers));
    EXPECT_EQ(parallel(file, helpers), expected);
  }
  EXPECT_EQ(parallel(file, 2, 1000), expected);
}

TEST(BgzfStreamTest, BlocksOfEverySizeGiveTheText) {
  const std::string text = sample_text(1500000);
  const std::vector<std::vector<std::size_t>> layouts = {
      {65280},  // bgzip's blocks
      {65536},  // the largest text a block may hold
      {1, 2, 3, 100, 4095, 4096, 4097, 65535, 65536, 20000},
      {262144 - 65280, 65280},  // blocks ending exactly on and around the job size
      {7777},
      {0, 1000, 0, 0, 50000},  // empty blocks among full ones
  };
  for (const auto& sizes : layouts) {
    SCOPED_TRACE("first block " + std::to_string(sizes[0]));
    const std::string file = bgzf_file(text, sizes);
    EXPECT_EQ(serial(file).bytes, text);
    expect_as_serial(file);
  }
  expect_as_serial(bgzf_file(text, {30000}, true, 0));  // stored blocks
}

TEST(BgzfStreamTest, EndsOfTheInput) {
  const std::string text = sample_text(400000, 2);
  const std::string whole = bgzf_file(text, {65280});
  const struct {
    std::string name;
    std::string file;
  } cases[] = {
      {"EOF block only", kEofBlock},
      {"no EOF block", bgzf_file(text, {65280}, false)},
      {"two files concatenated", whole + bgzf_file(sample_text(300000, 3), {50000})},
      {"a plain gzip member after the blocks",
       whole +
           [] {
             std::string member("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10);
             const std::string block = bgzf_block("plain member\n");
             return member + block.substr(18);
           }()},
      {"garbage after the last block", whole + "trailing text\n"},
      {"zero padding after the last block", whole + std::string(70000, '\0')},
      {"zero padding, then text", whole + std::string(12, '\0') + "x"},
      {"a lone byte after the last block", whole + "\x1F"},
      {"a block header cut short", whole + kEofBlock.substr(0, 14)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_as_serial(c.file);
  }
}

TEST(BgzfStreamTest, TruncatedAnywhereInTheLastBlocks) {
  const std::string text = sample_text(300000, 4);
  const std::string file = bgzf_file(text, {40000}, false);
  const std::size_t last_block = file.size() - bgzf_block(text.substr(280000)).size();
  for (std::size_t cut = last_block - 40; cut < file.size(); cut += 97) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::string truncated = file.substr(0, cut);
    const Decoded expected = serial(truncated);
    ASSERT_TRUE(expected.error.has_value());
    EXPECT_EQ(parallel(truncated, 1), expected);
    EXPECT_EQ(parallel(truncated, 0), expected);
  }
}

TEST(BgzfStreamTest, DamageInAMiddleBlockFallsBackToTheSerialDecoder) {
  const std::string text = sample_text(1200000, 5);
  const std::string file = bgzf_file(text, {65280});
  // The damage goes into the eighth block, in the second job of 256 KiB of text.
  std::size_t start = 0;
  for (std::size_t i = 0; i < 7; ++i) start += bgzf_block(text.substr(i * 65280, 65280)).size();
  const std::size_t block_size = bgzf_block(text.substr(7 * 65280, 65280)).size();
  // The serial decoder ignores the block size, so damage there leaves the text whole; the
  // parallel decoder must then find the next block the serial way.
  const struct {
    std::string name;
    std::size_t offset;
    char flip;
    bool detected;
  } damages[] = {
      {"header magic", start, 'x', true},
      {"header flags", start + 3, '\x0C', true},
      {"block size grown", start + 16, '\x0F', false},
      {"block size shrunk", start + 17, '\x01', false},
      {"first data byte", start + 18, '\xFF', true},
      {"data in the middle", start + block_size / 2, '\x5A', true},
      {"CRC", start + block_size - 8, '\x01', true},
      {"ISIZE", start + block_size - 3, '\x7F', true},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.name);
    std::string damaged = file;
    damaged[d.offset] = static_cast<char>(damaged[d.offset] ^ d.flip);
    const Decoded expected = serial(damaged);
    EXPECT_EQ(expected.error.has_value(), d.detected);
    expect_as_serial(damaged);
  }
  // Every byte of one block's data flipped in turn.
  for (std::size_t offset = start + 18; offset < start + block_size; offset += 311) {
    std::string damaged = file;
    damaged[offset] = static_cast<char>(damaged[offset] ^ 0x21);
    SCOPED_TRACE("flipped at " + std::to_string(offset - start));
    EXPECT_EQ(parallel(damaged, 2), serial(damaged));
  }
}

// A read failure of the input, between blocks or inside one, ends the text where the serial
// decoder ends it, with the failure's text.
TEST(BgzfStreamTest, AReadFailureEndsTheTextWithItsError) {
  const std::string text = sample_text(600000, 8);
  const std::string file = bgzf_file(text, {65280});
  const std::size_t first_block = bgzf_block(text.substr(0, 65280)).size();
  for (std::size_t cut : {std::size_t{0}, first_block, 3 * first_block - 5, file.size() / 2}) {
    SCOPED_TRACE("failure after " + std::to_string(cut) + " bytes");
    GzipDecoder serial_decoder(
        std::make_unique<MemoryStream>(file.substr(0, cut), file.size(), "disk on fire"));
    const Decoded expected = test_support::read_to_end(serial_decoder);
    EXPECT_EQ(expected.error, "disk on fire");
    for (unsigned helpers : {0U, 2U}) {
      auto stream = make_bgzf_stream(
          std::make_unique<MemoryStream>(file.substr(0, cut), file.size(), "disk on fire"),
          helpers);
      EXPECT_EQ(test_support::read_to_end(*stream), expected);
    }
  }
}

// Blocks the helpers may still add before memory runs out; below zero every block fails.
std::atomic<int> blocks_before_memory_runs_out;
std::atomic<int> allocation_failures;

void allocate_until_memory_runs_out() {
  if (blocks_before_memory_runs_out.fetch_sub(1) <= 0) {
    allocation_failures.fetch_add(1);
    throw std::bad_alloc();
  }
}

// Memory a helper cannot get, at any block of any job, ends the parallel decoding there; the
// serial decoder goes on from that block, so the text and the error are still its own.
TEST(BgzfStreamTest, AHelperOutOfMemoryLeavesTheRestToTheSerialDecoder) {
  const std::string text = sample_text(1500000, 9);
  const std::string whole = bgzf_file(text, {65280});
  std::string damaged = whole;
  damaged[damaged.size() * 3 / 4] ^= 0x21;  // a block the serial decoder rejects
  const struct {
    std::string name;
    std::string file;
  } files[] = {
      {"whole", whole},
      {"damaged late", damaged},
      {"truncated", whole.substr(0, whole.size() - 100)},
  };
  allocation_failures = 0;
  for (const auto& f : files) {
    const Decoded expected = serial(f.file);
    for (int blocks : {0, 1, 3, 4, 9, 17}) {
      for (unsigned helpers : {1U, 3U}) {
        SCOPED_TRACE(f.name + ", out of memory after " + std::to_string(blocks) + " blocks, " +
                     std::to_string(helpers) + " helpers");
        blocks_before_memory_runs_out = blocks;
        auto stream = make_probed_bgzf_stream(std::make_unique<MemoryStream>(f.file, 100000),
                                              helpers, allocate_until_memory_runs_out);
        EXPECT_EQ(test_support::read_to_end(*stream), expected);
      }
    }
  }
  // The reader decodes jobs too, so a helper may miss a given case, but not all of them.
  EXPECT_GT(allocation_failures.load(), 0);
}

TEST(BgzfStreamTest, ReadByCopyGivesTheSameBytes) {
  const std::string text = sample_text(500000, 6);
  auto stream = make_bgzf_stream(std::make_unique<MemoryStream>(bgzf_file(text, {9999}), 5000), 2);
  std::string out;
  char buffer[777];
  for (;;) {
    auto got = stream->read(buffer, sizeof buffer);
    ASSERT_TRUE(got.has_value());
    if (*got == 0) break;
    out.append(buffer, *got);
  }
  EXPECT_EQ(out, text);
}

TEST(BgzfStreamTest, StoppingEarlyJoinsTheHelpers) {
  const std::string file = bgzf_file(sample_text(2000000, 7), {65280});
  for (unsigned helpers : {1U, 3U}) {
    auto stream = make_bgzf_stream(std::make_unique<MemoryStream>(file, file.size()), helpers);
    auto first = stream->next_block();
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(first->empty());
  }  // destroyed with jobs in flight
}

}  // namespace
}  // namespace seqvet
