// The parallel decoder of single gzip members against the serial decoder over the same file: the
// text delivered and the error that ends it must be identical, with one helper and with two, in
// small chunks, read by copy and by blocks. Inputs are either taken as they are, or compressed by
// zlib (level, strategy and flushes chosen by the input) and then damaged at one place chosen by
// the input.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "input/gzip/gzip_test_util.h"

using seqvet::test_support::decode_parallel_gzip;
using seqvet::test_support::decode_serially;
using seqvet::test_support::gzip_member;
using seqvet::test_support::memory_file;
using seqvet::test_support::parts_of;
using seqvet::test_support::Reading;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t selector = seqvet::fuzz::take_byte(data, size);
  std::string stored(reinterpret_cast<const char*>(data), size);
  if (selector & 1) {
    // The next byte chooses level and strategy, the four after it place and choose one damaged
    // byte; the rest is the text. The selector's high bit asks for a sync flush (a block start
    // on a byte boundary) every so many bytes of text, its middle bits say how many.
    static constexpr int kStrategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE,
                                          Z_FIXED};
    const std::uint8_t mode = seqvet::fuzz::take_byte(data, size);
    std::uint32_t damage = 0;
    for (int i = 0; i < 4; ++i) damage = (damage << 8) | seqvet::fuzz::take_byte(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t flush_every =
        selector & 0x80 ? 13 * (1 + ((selector >> 1) & 0x3F)) : text.size() + 1;
    stored = gzip_member(
        parts_of(text, flush_every),
        {.level = mode % 10, .strategy = kStrategies[mode / 10 % 5], .flush = Z_SYNC_FLUSH});
    if ((damage & 0xFF) != 0) stored[(damage >> 8) % stored.size()] ^= static_cast<char>(damage);
  }
  const auto expected = decode_serially(stored);
  const struct {
    unsigned helpers;
    std::size_t chunk;
  } cuts[] = {{1, 977}, {2, 4096}, {2, std::max<std::size_t>(1, stored.size() / 5)}};
  for (const auto& cut : cuts) {
    const seqvet::ParallelGzipProbe tuning{.chunk_size = cut.chunk};
    if (!seqvet::suits_parallel_gzip(memory_file(stored), {.chunk_size = cut.chunk})) continue;
    for (Reading reading : {Reading::kByCopy, Reading::kByBlocks}) {
      const auto got = decode_parallel_gzip(memory_file(stored), cut.helpers, tuning, reading);
      if (!got) continue;
      FUZZ_REQUIRE(got->error == expected.error);
      FUZZ_REQUIRE(got->bytes == expected.bytes);
    }
  }
  return 0;
}
