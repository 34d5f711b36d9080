#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "utils/cpu_features.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace seqvet {

// The classes of bytes a record's fields are told apart by: delimiters, dots and digits.
namespace byte_class {
inline constexpr unsigned kTab = 1u << 0;
inline constexpr unsigned kSemicolon = 1u << 1;
inline constexpr unsigned kEquals = 1u << 2;
inline constexpr unsigned kColon = 1u << 3;
inline constexpr unsigned kComma = 1u << 4;
inline constexpr unsigned kDot = 1u << 5;
inline constexpr unsigned kDigit = 1u << 6;
inline constexpr unsigned kCount = 7;
inline constexpr unsigned kAll = (1u << kCount) - 1;

// Sets bit i of words[c] for each byte p[i] (i < 64) of class c among `Classes`; the words of
// other classes are left as they are. The byte-by-byte definition.
template <unsigned Classes>
inline void classify64_by_bytes(const char* p, std::uint64_t* words) {
  for (unsigned c = 0; c < kCount; ++c) {
    if ((Classes & (1u << c)) != 0) words[c] = 0;
  }
  for (unsigned i = 0; i < 64; ++i) {
    const char b = p[i];
    const unsigned cls = b == '\t'                ? kTab
                         : b == ';'               ? kSemicolon
                         : b == '='               ? kEquals
                         : b == ':'               ? kColon
                         : b == ','               ? kComma
                         : b == '.'               ? kDot
                         : (b >= '0' && b <= '9') ? kDigit
                                                  : 0;
    if ((cls & Classes) != 0) words[std::countr_zero(cls)] |= std::uint64_t{1} << i;
  }
}

// The bytes `Classes` names, per class (see classify64_by_bytes).
template <unsigned Classes>
constexpr char kClassBytes[kCount] = {'\t', ';', '=', ':', ',', '.', 0};

#if defined(__SSE2__)
// The same, sixteen bytes per step.
template <unsigned Classes>
inline void classify64_sse2(const char* p, std::uint64_t* words) {
  __m128i chunks[4];
  for (int i = 0; i < 4; ++i)
    chunks[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
  auto gather = [&](auto test) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      bits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(test(chunks[i])))} << (16 * i);
    }
    return bits;
  };
  for (unsigned c = 0; c + 1 < kCount; ++c) {
    if ((Classes & (1u << c)) == 0) continue;
    const __m128i needle = _mm_set1_epi8(kClassBytes<Classes>[c]);
    words[c] = gather([&](__m128i chunk) { return _mm_cmpeq_epi8(chunk, needle); });
  }
  if constexpr ((Classes & kDigit) != 0) {
    const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9);
    words[6] = gather([&](__m128i chunk) {
      const __m128i from_zero = _mm_sub_epi8(chunk, zero);
      return _mm_cmpeq_epi8(_mm_min_epu8(from_zero, nine), from_zero);
    });
  }
}
#endif

#if defined(__x86_64__)
// The same, thirty-two bytes per step, for processors with AVX2.
template <unsigned Classes>
[[gnu::target("avx2")]] void classify64_avx2(const char* p, std::uint64_t* words) {
  // (No lambdas here: they would not carry the target.)
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  for (unsigned c = 0; c + 1 < kCount; ++c) {
    if ((Classes & (1u << c)) == 0) continue;
    const __m256i needle = _mm256_set1_epi8(kClassBytes<Classes>[c]);
    words[c] =
        std::uint64_t{static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, needle)))} |
        std::uint64_t{static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, needle)))}
            << 32;
  }
  if constexpr ((Classes & kDigit) != 0) {
    const __m256i zero = _mm256_set1_epi8('0'), nine = _mm256_set1_epi8(9);
    const __m256i low_digits = _mm256_sub_epi8(low, zero);
    const __m256i high_digits = _mm256_sub_epi8(high, zero);
    words[6] = std::uint64_t{static_cast<unsigned>(_mm256_movemask_epi8(
                   _mm256_cmpeq_epi8(_mm256_min_epu8(low_digits, nine), low_digits)))} |
               std::uint64_t{static_cast<unsigned>(_mm256_movemask_epi8(
                   _mm256_cmpeq_epi8(_mm256_min_epu8(high_digits, nine), high_digits)))}
                   << 32;
  }
}

#endif

// The fastest of the above the processor runs.
template <unsigned Classes = kAll>
inline void classify64(const char* p, std::uint64_t* words) {
#if defined(__x86_64__)
  if (seqvet::has_avx2()) return classify64_avx2<Classes>(p, words);
#endif
#if defined(__SSE2__)
  classify64_sse2<Classes>(p, words);
#else
  classify64_by_bytes<Classes>(p, words);
#endif
}

// The word of the classes `Classes` from one row of kCount words.
template <unsigned Classes>
[[gnu::always_inline]] inline std::uint64_t select(const std::uint64_t* row) {
  std::uint64_t m = 0;
  if constexpr ((Classes & kTab) != 0) m |= row[0];
  if constexpr ((Classes & kSemicolon) != 0) m |= row[1];
  if constexpr ((Classes & kEquals) != 0) m |= row[2];
  if constexpr ((Classes & kColon) != 0) m |= row[3];
  if constexpr ((Classes & kComma) != 0) m |= row[4];
  if constexpr ((Classes & kDot) != 0) m |= row[5];
  if constexpr ((Classes & kDigit) != 0) m |= row[6];
  return m;
}

// The number of set bits of `m`, for the few a field holds (no popcount instruction is assumed).
inline unsigned count_bits(std::uint64_t m) {
  unsigned n = 0;
  for (; m != 0; m &= m - 1) ++n;
  return n;
}

// The low `n` bits set, n from 1 to 64.
[[gnu::always_inline]] inline std::uint64_t low_bits(std::size_t n) {
  return ~std::uint64_t{0} >> (64 - n);
}
}  // namespace byte_class

// Where the bytes of each class stand in a text of at most 64 bytes, in one word per class: a
// record's fields are then found and told apart by bit operations instead of byte loops.
// Positions count from the start of the text given to build().
class ShortByteClasses {
 public:
  static constexpr std::size_t kMaxSize = 64;

  // Reads `text` (at most kMaxSize bytes), of which `readable_before` bytes before its start may
  // be read too; only the classes of `Classes` may be asked for then.
  template <unsigned Classes = byte_class::kAll>
  void build(std::string_view text, std::size_t readable_before) {
    size_ = text.size();
    if (size_ == 0) {
      for (auto& w : row_) w = 0;
      return;
    }
    if (size_ + readable_before >= 64) {
      // The 64 bytes that end where the text ends, shifted down to the text.
      byte_class::classify64<Classes>(text.data() + size_ - 64, row_);
      for (auto& w : row_) w >>= 64 - size_;
    } else {
      char block[64] = {};
      std::memcpy(block, text.data(), size_);
      byte_class::classify64<Classes>(block, row_);
    }
  }

  std::size_t size() const { return size_; }

  // The bits of the bytes in [at, at + n) of the classes in `Classes`, the first byte in bit 0;
  // n from 1 to 64 and at + n at most size().
  template <unsigned Classes>
  [[gnu::always_inline]] std::uint64_t bits(std::size_t at, std::size_t n) const {
    return (byte_class::select<Classes>(row_) >> at) & byte_class::low_bits(n);
  }

  // The first position in [from, limit) holding a byte of `Classes`, or `limit`; from at most
  // limit, limit at most size().
  template <unsigned Classes>
  [[gnu::always_inline]] std::size_t next(std::size_t from, std::size_t limit) const {
    if (from >= 64) return limit;
    const std::uint64_t m = byte_class::select<Classes>(row_) >> from;
    if (m == 0) return limit;
    const std::size_t found = from + static_cast<std::size_t>(std::countr_zero(m));
    return found < limit ? found : limit;
  }

 private:
  std::size_t size_ = 0;
  std::uint64_t row_[byte_class::kCount] = {};
};

// The same for a text of any length, in one row of words per 64 bytes; the storage grows to the
// longest text seen and is then reused.
class ByteClasses {
 public:
  void build(std::string_view text) {
    size_ = text.size();
    constexpr std::size_t kRow = byte_class::kCount;
    const std::size_t words = (size_ + 63) / 64;
    if (rows_.size() < (words + 1) * kRow) rows_.resize((words + 1) * kRow);
    const char* p = text.data();
    std::size_t w = 0;
    for (std::size_t left = size_; left >= 64; left -= 64, p += 64, ++w) {
      byte_class::classify64(p, &rows_[w * kRow]);
    }
    if (const std::size_t rest = size_ % 64; rest != 0) {
      char block[64] = {};
      std::memcpy(block, p, rest);
      byte_class::classify64(block, &rows_[w * kRow]);
      ++w;
    }
    // A zero row past the end, so that two-word reads need no bounds test.
    for (unsigned c = 0; c < kRow; ++c) rows_[w * kRow + c] = 0;
  }

  std::size_t size() const { return size_; }

  template <unsigned Classes>
  [[gnu::always_inline]] std::uint64_t bits(std::size_t at, std::size_t n) const {
    const std::size_t w = at / 64;
    const unsigned shift = at % 64;
    std::uint64_t low = word<Classes>(w) >> shift;
    if (shift != 0) low |= word<Classes>(w + 1) << (64 - shift);
    return low & byte_class::low_bits(n);
  }

  template <unsigned Classes>
  [[gnu::always_inline]] std::size_t next(std::size_t from, std::size_t limit) const {
    std::size_t w = from / 64;
    std::uint64_t m = word<Classes>(w) & (~std::uint64_t{0} << (from % 64));
    while (m == 0) {
      if ((w + 1) * 64 >= limit) return limit;
      m = word<Classes>(++w);
    }
    const std::size_t found = w * 64 + static_cast<std::size_t>(std::countr_zero(m));
    return found < limit ? found : limit;
  }

 private:
  template <unsigned Classes>
  [[gnu::always_inline]] std::uint64_t word(std::size_t w) const {
    return byte_class::select<Classes>(&rows_[w * byte_class::kCount]);
  }

  std::size_t size_ = 0;
  std::vector<std::uint64_t> rows_;  // kCount words per 64 bytes, then a zero row
};

}  // namespace seqvet
