#include "input/gzip/deflate_block_start.h"

#include <array>

namespace seqvet {
namespace {

// Reads bits least significant first, as DEFLATE stores them; past the end it yields zeros and
// remembers that it ran out.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint32_t take(int count) {
    while (held_ < count) {
      if (next_ < bytes_.size()) {
        bits_ |= std::uint64_t{bytes_[next_]} << held_;
      } else {
        exhausted_ = true;
      }
      ++next_;
      held_ += 8;
    }
    const auto value = static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << count) - 1));
    bits_ >>= count;
    held_ -= count;
    return value;
  }

  // The next `count` bits without taking them (count <= 16).
  std::uint32_t peek(int count) {
    const std::uint32_t value = take(count);
    bits_ = (bits_ << count) | value;
    held_ += count;
    return value;
  }

  bool exhausted() const { return exhausted_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t next_ = 0;
  std::uint64_t bits_ = 0;
  int held_ = 0;
  bool exhausted_ = false;
};

// Kraft sum of code lengths scaled to 2^max_bits: equal to 2^max_bits for a complete code.
template <std::size_t N>
std::uint32_t kraft_sum(const std::array<std::uint8_t, N>& lengths, std::size_t count,
                        int max_bits) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (lengths[i] != 0) sum += std::uint32_t{1} << (max_bits - lengths[i]);
  }
  return sum;
}

std::size_t nonzero(const std::uint8_t* lengths, std::size_t count) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < count; ++i) n += lengths[i] != 0;
  return n;
}

// The code of code lengths must be complete: most places that are not a block start fail here,
// judged on the first 16 bytes without the bit reader.
bool code_length_code_complete(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 16) return true;  // too near the end: left to the full check
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  for (int i = 7; i >= 0; --i) {
    low = (low << 8) | bytes[static_cast<std::size_t>(i)];
    high = (high << 8) | bytes[static_cast<std::size_t>(i + 8)];
  }
  // Three bits from bit `at` of the 128 (at + 3 <= 128).
  auto three_bits = [&](int at) {
    if (at >= 64) return static_cast<std::uint32_t>((high >> (at - 64)) & 0x7);
    if (at + 3 <= 64) return static_cast<std::uint32_t>((low >> at) & 0x7);
    return static_cast<std::uint32_t>(((low >> at) | (high << (64 - at))) & 0x7);
  };
  const auto length_code_count = static_cast<int>((low >> 13) & 0xF) + 4;
  std::uint32_t sum = 0;
  for (int i = 0; i < length_code_count; ++i) {
    const std::uint32_t length = three_bits(17 + 3 * i);
    if (length != 0) sum += 128U >> length;
  }
  return sum == 128;
}

}  // namespace

bool may_start_dynamic_block(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || (bytes[0] & 0x7) != 0x4) return false;  // not last, dynamic codes
  if (!code_length_code_complete(bytes)) return false;
  BitReader in(bytes);
  in.take(3);
  const std::uint32_t literal_count = in.take(5) + 257;
  const std::uint32_t distance_count = in.take(5) + 1;
  const std::uint32_t length_code_count = in.take(4) + 4;
  if (literal_count > 286 || distance_count > 30) return false;

  static constexpr std::array<std::uint8_t, 19> kOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};
  std::array<std::uint8_t, 19> length_code{};
  for (std::uint32_t i = 0; i < length_code_count; ++i) {
    length_code[kOrder[i]] = static_cast<std::uint8_t>(in.take(3));
  }
  if (in.exhausted() || kraft_sum(length_code, 19, 7) != 128) return false;

  // Canonical decoding table of the code of code lengths, indexed by 7 bits read first-bit-first.
  std::array<std::uint8_t, 128> symbol_of{};
  std::array<std::uint8_t, 128> length_of{};
  {
    std::uint32_t code = 0;
    for (int length = 1; length <= 7; ++length) {
      for (std::uint8_t symbol = 0; symbol < 19; ++symbol) {
        if (length_code[symbol] != length) continue;
        // Reverse the code's bits: DEFLATE sends Huffman codes most significant bit first.
        std::uint32_t reversed = 0;
        for (int b = 0; b < length; ++b) reversed |= ((code >> b) & 1) << (length - 1 - b);
        for (std::uint32_t fill = reversed; fill < 128; fill += 1U << length) {
          symbol_of[fill] = symbol;
          length_of[fill] = static_cast<std::uint8_t>(length);
        }
        ++code;
      }
      code <<= 1;
    }
  }

  std::array<std::uint8_t, 286 + 30> lengths{};
  const std::uint32_t total = literal_count + distance_count;
  for (std::uint32_t i = 0; i < total;) {
    const std::uint32_t index = in.peek(7);
    in.take(length_of[index]);
    const std::uint8_t symbol = symbol_of[index];
    if (symbol < 16) {
      lengths[i++] = symbol;
      continue;
    }
    std::uint32_t repeat = 0;
    std::uint8_t value = 0;
    if (symbol == 16) {
      if (i == 0) return false;
      value = lengths[i - 1];
      repeat = 3 + in.take(2);
    } else if (symbol == 17) {
      repeat = 3 + in.take(3);
    } else {
      repeat = 11 + in.take(7);
    }
    if (i + repeat > total) return false;
    for (std::uint32_t r = 0; r < repeat; ++r) lengths[i++] = value;
  }
  if (in.exhausted() || lengths[256] == 0) return false;

  std::array<std::uint8_t, 286> literal{};
  std::array<std::uint8_t, 30> distance{};
  for (std::uint32_t i = 0; i < literal_count; ++i) literal[i] = lengths[i];
  for (std::uint32_t i = 0; i < distance_count; ++i) distance[i] = lengths[literal_count + i];
  if (kraft_sum(literal, literal_count, 15) != (1U << 15)) return false;
  const std::uint32_t distance_sum = kraft_sum(distance, distance_count, 15);
  // A distance code is complete, or has a single code (or none) when the block copies little.
  return distance_sum == (1U << 15) || nonzero(distance.data(), distance_count) <= 1;
}

}  // namespace seqvet
