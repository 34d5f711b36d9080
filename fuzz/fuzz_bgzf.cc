// The parallel BGZF decoder against the serial decoder over the same bytes: the text delivered and
// the error that ends it must be identical, on the reader's thread alone and with helpers. Inputs
// are either taken as they are, or cut into BGZF blocks (sizes from the selector) and then damaged
// at one place chosen by the input.

#include <cstdint>
#include <string>
#include <utility>

#include "fuzz_support.h"
#include "input/bgzf/bgzf_test_util.h"

using seqvet::test_support::bgzf_block;
using seqvet::test_support::decode_in_parallel;
using seqvet::test_support::decode_serially;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t selector = seqvet::fuzz::take_byte(data, size);
  std::string stored(reinterpret_cast<const char*>(data), size);
  if (selector & 1) {
    // The first four bytes place and choose one damaged byte; the rest is the text.
    std::uint32_t damage = 0;
    for (int i = 0; i < 4; ++i) damage = (damage << 8) | seqvet::fuzz::take_byte(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static constexpr std::size_t kBlockTexts[] = {1, 7, 100, 4096, 65280, 65536};
    const std::size_t block_text = kBlockTexts[(selector >> 1) % 6];
    stored.clear();
    for (std::size_t pos = 0; pos < text.size(); pos += block_text) {
      stored += bgzf_block(text.substr(pos, block_text), (selector >> 4) % 10);
    }
    if (selector & 0x80) stored += bgzf_block("", 6);
    if (!stored.empty() && (damage & 0xFF) != 0) {
      stored[(damage >> 8) % stored.size()] ^= static_cast<char>(damage & 0xFF);
    }
  }
  const auto expected = decode_serially(stored);
  for (const auto& [helpers, chunk] :
       {std::pair{0U, std::size_t{1} << 20}, {2U, std::size_t{977}}}) {
    const auto got = decode_in_parallel(stored, helpers, chunk);
    FUZZ_REQUIRE(got.error == expected.error);
    FUZZ_REQUIRE(got.bytes == expected.bytes);
  }
  return 0;
}
