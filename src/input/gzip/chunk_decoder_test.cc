// The pieces of the parallel member decoder that run on one thread: the decoder of a chunk
// without the text before it, and the verifier's rule, held against the text zlib compressed.

#include "input/gzip/chunk_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "input/gzip/chunk_verifier.h"
#include "input/gzip/gzip_test_util.h"

namespace seqvet {
namespace {

using test_support::gzip_member;
using test_support::GzipMemberOptions;
using test_support::memory_file;
using test_support::parts_of;

constexpr std::size_t kPart = 64 * 1024;

// Lines that repeat words at random distances, so that copies reach back across part boundaries
// into the text before a chunk.
std::string repetitive_text(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  const char* words[] = {"chr1", "PASS", "gene_id", "transcript", "ACGTTGCA", "0.95", "exon"};
  std::string text;
  while (text.size() < size) {
    for (int i = 0; i < 12; ++i) {
      text += words[random() % 7];
      text += i == 11 ? '\n' : '\t';
    }
    text += std::to_string(random() % 100000) + '\n';
  }
  text.resize(size);
  return text;
}

// Collects all text into a string.
class StringSink final : public TextSink {
 public:
  std::span<std::uint8_t> space() override {
    buffer_.resize(256 * 1024);
    return buffer_;
  }
  bool commit(std::size_t n) override {
    text.append(reinterpret_cast<const char*>(buffer_.data()), n);
    return true;
  }
  std::string text;

 private:
  std::vector<std::uint8_t> buffer_;
};

struct Member {
  std::string text;
  std::string file;
  std::vector<std::size_t> starts;  // file offset of each part's first block, after the first
  std::size_t deflate_start = 10;   // after the gzip header, which has no optional field
};

// A member whose parts each start a block on a byte boundary and may copy from the parts before
// (a sync flush keeps the window).
Member member_of_parts(std::size_t size, int level = 6) {
  Member m;
  m.text = repetitive_text(size, 11);
  GzipMemberOptions options;
  options.flush = Z_SYNC_FLUSH;
  options.level = level;
  m.file = gzip_member(parts_of(m.text, kPart), options, &m.starts);
  return m;
}

std::span<const std::uint8_t, kWindowSize> window_before(const std::string& text, std::size_t at) {
  return std::span<const std::uint8_t, kWindowSize>(
      reinterpret_cast<const std::uint8_t*>(text.data() + at - kWindowSize), kWindowSize);
}

// The decoder from the start: the member's text to its end, where the trailer starts.
TEST(ChunkDecoderTest, RawInflaterDecodesTheMemberFromItsStart) {
  const Member m = member_of_parts(10 * kPart);
  const InputFile file = memory_file(m.file);
  LargeVector<std::uint8_t> storage;
  CompressedBytes input(file, m.file.size(), m.deflate_start, storage);
  RawInflater inflater;
  inflater.start(m.deflate_start, {});
  StringSink sink;
  const std::atomic<bool> cancelled = false;
  EXPECT_EQ(inflater.decode_to(m.file.size(), input, sink, cancelled), DecodeOutcome::MemberEnd);
  EXPECT_EQ(inflater.trailer_offset(), m.file.size() - 8);
  EXPECT_EQ(sink.text, m.text);

  // Stopped at a part's start, it is at a block boundary there.
  inflater.start(m.deflate_start, {});
  StringSink part;
  EXPECT_EQ(inflater.decode_to(m.starts[4], input, part, cancelled), DecodeOutcome::Reached);
  EXPECT_TRUE(inflater.at_block_boundary());
  EXPECT_EQ(part.text, m.text.substr(0, 4 * kPart));
}

// A chunk decoded ahead, its window bytes filled in from the real text before it, is the text;
// one that reaches the member's end ends at the trailer. (The last part is the member's last
// block, which no chunk starts with.)
TEST(ChunkDecoderTest, ChunkDecodedAheadIsTheTextOnceItsWindowIsFilledIn) {
  const Member m = member_of_parts(12 * kPart);
  const InputFile file = memory_file(m.file);
  const std::atomic<bool> cancelled = false;
  const std::size_t chunk_size = 2 * kPart / 3;  // compressed, so a few parts per chunk
  const std::size_t last = m.starts.size() - 2;
  for (std::size_t part : {std::size_t{2}, std::size_t{5}, last}) {
    SCOPED_TRACE("chunk at part " + std::to_string(part));
    AheadScratch scratch;
    Piece storage;
    const std::uint64_t limit = std::min<std::uint64_t>(m.starts[part] + chunk_size, m.file.size());
    auto chunk = decode_chunk_ahead(file, m.file.size(), m.starts[part], limit, chunk_size, scratch,
                                    storage, {}, cancelled);
    ASSERT_TRUE(chunk.has_value());
    EXPECT_EQ(chunk->start, m.starts[part]);
    EXPECT_EQ(chunk->member_end, part == last);
    if (chunk->member_end) {
      EXPECT_EQ(chunk->end, m.file.size() - 8);
    } else {
      EXPECT_GE(chunk->end, limit);
    }
    EXPECT_FALSE(chunk->markers.empty());  // the text copies from before the chunk
    const std::size_t text_start = part * kPart;
    fill_in_window(*chunk, window_before(m.text, text_start));
    const std::string text(reinterpret_cast<const char*>(chunk->text.data.get()), chunk->text.size);
    EXPECT_EQ(text, m.text.substr(text_start, text.size()));
    if (chunk->member_end) {
      EXPECT_EQ(text_start + text.size(), m.text.size());
    }
  }
}

// Without a block of its own codes in reach (stored data) there is no chunk; nor after a stop
// request.
TEST(ChunkDecoderTest, NoChunkWithoutABlockStartOrAfterAStop) {
  const Member stored = member_of_parts(8 * kPart, /*level=*/0);
  const Member deflated = member_of_parts(8 * kPart);
  const struct {
    const Member* member;
    bool stop;
  } cases[] = {{&stored, false}, {&deflated, true}};
  for (const auto& c : cases) {
    const InputFile file = memory_file(c.member->file);
    const std::atomic<bool> cancelled = c.stop;
    AheadScratch scratch;
    Piece storage;
    const std::size_t chunk_size = 32 * 1024;
    const std::uint64_t nominal = c.member->starts[3];
    EXPECT_FALSE(decode_chunk_ahead(file, c.member->file.size(), nominal, nominal + chunk_size,
                                    chunk_size, scratch, storage, {}, cancelled)
                     .has_value());
  }
}

// The verifier takes a chunk only where the runner stopped exactly at its start, at a block
// boundary, after a whole window of text; and checks the trailer against the text recorded.
TEST(ChunkVerifierTest, AcceptanceAndTrailer) {
  AheadChunk ready;
  ready.state = AheadChunk::State::Ready;
  ready.start = 1000;
  AheadChunk failed = {};
  failed.state = AheadChunk::State::Failed;
  failed.start = 1000;
  ChunkVerifier verifier;
  const std::string text = repetitive_text(100000, 3);
  verifier.record({reinterpret_cast<const std::uint8_t*>(text.data()), 20000});
  const struct {
    const AheadChunk* chunk;
    std::uint64_t offset;
    bool boundary;
    std::size_t pending;
    bool accepted;
  } cases[] = {
      {&ready, 1000, true, kWindowSize - 20000, true},
      {&ready, 1000, true, kWindowSize - 20001, false},  // not a whole window before
      {&ready, 1000, false, kWindowSize, false},         // inside a block
      {&ready, 999, true, kWindowSize, false},           // not its start
      {&failed, 1000, true, kWindowSize, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(verifier.accepts(*c.chunk, c.offset, c.boundary, c.pending), c.accepted)
        << c.offset << ' ' << c.boundary << ' ' << c.pending;
  }

  verifier.record(
      {reinterpret_cast<const std::uint8_t*>(text.data()) + 20000, text.size() - 20000});
  EXPECT_TRUE(
      std::equal(verifier.window().begin(), verifier.window().end(), text.end() - kWindowSize));
  const std::string member = gzip_member({text});
  std::array<std::uint8_t, 8> trailer;
  std::memcpy(trailer.data(), member.data() + member.size() - 8, 8);
  EXPECT_TRUE(verifier.trailer_matches(trailer));
  trailer[5] ^= 1;
  EXPECT_FALSE(verifier.trailer_matches(trailer));
}

}  // namespace
}  // namespace seqvet
