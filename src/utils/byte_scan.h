#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "utils/cpu_features.h"

namespace seqvet {

// Number of bytes of `text` equal to `byte`; sixteen bytes per step where SSE2 is available.
inline std::size_t count_byte(std::string_view text, char byte) {
  const char* p = text.data();
  const char* const end = p + text.size();
  std::size_t count = 0;
#if defined(__SSE2__)
  const __m128i needle = _mm_set1_epi8(byte);
  while (end - p >= 16) {
    // Per-lane counters (each match adds 1 by subtracting -1), summed before they can overflow.
    __m128i lanes = _mm_setzero_si128();
    for (int step = 0; step < 255 && end - p >= 16; ++step, p += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(chunk, needle));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  // Eight bytes at a time: a byte of `word ^ pattern` is zero exactly where `byte` stands.
  const std::uint64_t pattern = 0x0101010101010101ULL * static_cast<unsigned char>(byte);
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const std::uint64_t x = word ^ pattern;
    const std::uint64_t zero_high_bits =
        ~(((x & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | x) & 0x8080808080808080ULL;
    count += static_cast<std::size_t>(((zero_high_bits >> 7) * 0x0101010101010101ULL) >> 56);
    p += 8;
  }
  for (; p < end; ++p) count += *p == byte;
  return count;
}

// Length of the leading run of bytes of `text` that pass a test: `outside_at(p)` gives the mask
// of the sixteen bytes at p that fail it, `fails(c)` the same for one byte. Texts of sixteen
// bytes or more are read sixteen at a time, the last sixteen overlapping the ones before; shorter
// ones byte by byte.
template <class OutsideAt, class Fails>
inline std::size_t leading_run(std::string_view text, OutsideAt outside_at, Fails fails) {
  const char* const begin = text.data();
  const char* p = begin;
  const char* const end = p + text.size();
#if defined(__SSE2__)
  if (end - p >= 16) {
    while (end - p >= 16) {
      const unsigned outside = outside_at(p);
      if (outside != 0) return static_cast<std::size_t>(p - begin) + __builtin_ctz(outside);
      p += 16;
    }
    // The last sixteen bytes of the text, less the ones already looked at.
    if (p < end) {
      const unsigned outside = outside_at(end - 16) >> (16 - (end - p));
      if (outside != 0) return static_cast<std::size_t>(p - begin) + __builtin_ctz(outside);
    }
    return text.size();
  }
#else
  (void)outside_at;
#endif
  while (p < end && !fails(*p)) ++p;
  return static_cast<std::size_t>(p - begin);
}

#if defined(__SSE2__)
inline __m128i load16(const char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline unsigned byte_mask(__m128i bytes) { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); }
#endif

// Length of the leading run of ASCII bytes (below 0x80) of `text`.
inline std::size_t ascii_prefix_length(std::string_view text) {
  return leading_run(
      text,
      [](const char* at) {
#if defined(__SSE2__)
        return byte_mask(load16(at));
#else
        (void)at;
        return 0u;
#endif
      },
      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Whether every byte of `text` is ASCII (below 0x80). Reads sixty-four bytes per test, for
// whole read buffers.
inline bool is_all_ascii(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
#if defined(__SSE2__)
  auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  while (end - p >= 64) {
    const __m128i any =
        _mm_or_si128(_mm_or_si128(load(p), load(p + 16)), _mm_or_si128(load(p + 32), load(p + 48)));
    if (_mm_movemask_epi8(any) != 0) return false;
    p += 64;
  }
#endif
  return ascii_prefix_length(std::string_view(p, static_cast<std::size_t>(end - p))) ==
         static_cast<std::size_t>(end - p);
}

// Whether every byte of `text` is ASCII and none is NUL (1 to 0x7F): text that needs neither a
// UTF-8 check nor a search for NUL bytes. Reads sixty-four bytes per test, for whole read
// buffers.
inline bool is_plain_ascii(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
#if defined(__SSE2__)
  auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  const __m128i zero = _mm_setzero_si128();
  // Read as signed, the bytes 1 to 0x7F are exactly those above 0: one compare per sixteen.
  auto plain = [&](const char* at) { return _mm_cmpgt_epi8(load(at), zero); };
  while (end - p >= 64) {
    const __m128i all = _mm_and_si128(_mm_and_si128(plain(p), plain(p + 16)),
                                      _mm_and_si128(plain(p + 32), plain(p + 48)));
    if (_mm_movemask_epi8(all) != 0xFFFF) return false;
    p += 64;
  }
#endif
  for (; p < end; ++p) {
    if (*p == 0 || static_cast<unsigned char>(*p) >= 0x80) return false;
  }
  return true;
}

// Length of the leading run of bytes of `text` that lie within [lo, hi] once `fold` is OR-ed
// into them (0x20 folds ASCII upper case onto lower case); both bounds below 0x80.
inline std::size_t prefix_length_folded_range(std::string_view text, char fold, char lo, char hi) {
#if defined(__SSE2__)
  // Signed compares: bytes of 0x80 and above are negative, so below `lo`.
  const __m128i fold_bits = _mm_set1_epi8(fold);
  const __m128i below = _mm_set1_epi8(static_cast<char>(lo - 1));
  const __m128i above = _mm_set1_epi8(static_cast<char>(hi + 1));
#endif
  return leading_run(
      text,
      [&](const char* at) {
#if defined(__SSE2__)
        const __m128i chunk = _mm_or_si128(load16(at), fold_bits);
        return ~byte_mask(
                   _mm_and_si128(_mm_cmpgt_epi8(chunk, below), _mm_cmplt_epi8(chunk, above))) &
               0xFFFFu;
#else
        (void)at;
        return 0u;
#endif
      },
      [&](char c) {
        const auto folded = static_cast<signed char>(c | fold);
        return folded < lo || folded > hi;
      });
}

// Length of the leading run of bytes of `text` within [lo, hi]; both bounds below 0x80.
inline std::size_t prefix_length_in_range(std::string_view text, char lo, char hi) {
  return prefix_length_folded_range(text, 0, lo, hi);
}

// Length of the leading run of ASCII letters (A to Z, a to z) of `text`.
inline std::size_t prefix_length_letters(std::string_view text) {
  return prefix_length_folded_range(text, 0x20, 'a', 'z');
}

// Length of the leading run of bytes of `text` that are one of A, C, G, T, N in either case: the
// bulk of sequence data, checked sixteen bytes at a time.
inline std::size_t prefix_length_acgtn(std::string_view text) {
#if defined(__SSE2__)
  const __m128i lower = _mm_set1_epi8(0x20);
  const __m128i a = _mm_set1_epi8('a'), c = _mm_set1_epi8('c'), g = _mm_set1_epi8('g');
  const __m128i t = _mm_set1_epi8('t'), n = _mm_set1_epi8('n');
#endif
  return leading_run(
      text,
      [&](const char* at) {
#if defined(__SSE2__)
        const __m128i chunk = _mm_or_si128(load16(at), lower);
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, a), _mm_cmpeq_epi8(chunk, c)),
                         _mm_or_si128(_mm_cmpeq_epi8(chunk, g), _mm_cmpeq_epi8(chunk, t))),
            _mm_cmpeq_epi8(chunk, n));
        return ~byte_mask(hit) & 0xFFFFu;
#else
        (void)at;
        return 0u;
#endif
      },
      [](char byte) {
        const char lowered = static_cast<char>(byte | 0x20);
        return lowered != 'a' && lowered != 'c' && lowered != 'g' && lowered != 't' &&
               lowered != 'n';
      });
}

template <std::size_t Max>
struct TabOffsets;

template <std::size_t Max>
std::size_t find_line_end_and_tabs(std::string_view text, TabOffsets<Max>& tabs);

// Offsets of the first TABs of a line, at most `Max` of them, as found while looking for its end.
// A line scanner for LineSource::next_line.
template <std::size_t Max>
struct TabOffsets {
  // Room past Max for the TABs of the step (up to 32 bytes) that reaches Max, so that a step
  // stores its TABs without counting each against Max.
  std::size_t offsets[Max + 32];
  std::size_t found = 0;  // at most Max

  std::size_t find_line_end(std::string_view text) { return find_line_end_and_tabs(text, *this); }
};

#if defined(__x86_64__)
// find_line_end_and_tabs() thirty-two bytes per step, for processors with AVX2 and texts of 32
// bytes or more.
template <std::size_t Max>
[[gnu::target("avx2")]] std::size_t find_line_end_and_tabs_avx2(std::string_view text,
                                                                TabOffsets<Max>& tabs) {
  std::size_t found = 0;
  const char* const begin = text.data();
  const char* p = begin;
  const char* const end = p + text.size();
  // Records the TABs of `mask` (bits for the bytes from `base` on) unless Max are known already.
  auto take = [&](unsigned mask, const char* base) {
    if (found >= Max) return;
    const std::size_t offset = static_cast<std::size_t>(base - begin);
    while (mask != 0) {
      tabs.offsets[found++] = offset + static_cast<std::size_t>(__builtin_ctz(mask));
      mask &= mask - 1;
    }
  };
  auto done = [&](std::size_t lf) {
    tabs.found = found < Max ? found : Max;
    return lf;
  };
  const __m256i newline = _mm256_set1_epi8('\n');
  const __m256i tab = _mm256_set1_epi8('\t');
  // The 32 bytes at `at` less the first `shift` ones, which start at `base`. (No lambda: it
  // would not carry the target.)
  for (;;) {
    const bool last = end - p < 32;
    const char* const at = last ? end - 32 : p;
    const unsigned shift = last ? static_cast<unsigned>(32 - (end - p)) : 0;
    if (last && p == end) return done(text.size());
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const unsigned lf =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, newline))) >> shift;
    const unsigned tab_bits =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, tab))) >> shift;
    if (lf != 0) {
      take(tab_bits & ((lf & (0u - lf)) - 1), p);
      return done(static_cast<std::size_t>(p - begin) +
                  static_cast<std::size_t>(__builtin_ctz(lf)));
    }
    take(tab_bits, p);
    if (last) return done(text.size());
    p += 32;
    // Once the TABs wanted are known, only the LF is left to find.
    if (found >= Max) {
      const void* lf_at = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      return done(lf_at == nullptr
                      ? text.size()
                      : static_cast<std::size_t>(static_cast<const char*>(lf_at) - begin));
    }
  }
}
#endif

// Offset of the first LF of `text`, or its size when there is none; on the way, stores the
// offsets of the TABs before that LF in `tabs`, up to `Max` of them. One pass serves both, so a
// tab-separated record is read once to find its end and its columns.
template <std::size_t Max>
inline std::size_t find_line_end_and_tabs(std::string_view text, TabOffsets<Max>& tabs) {
  static_assert(Max > 0);

  // The count lives in a register until the end; `done` stores it.
  std::size_t found = 0;
  auto done = [&](std::size_t lf) {
    tabs.found = found < Max ? found : Max;
    return lf;
  };
  const char* const begin = text.data();
  const char* p = begin;
  const char* const end = p + text.size();
#if defined(__SSE2__)
  // Records the TABs of `mask` (bits for the bytes from `base` onwards, at most sixteen) unless
  // Max are known already.
  auto take = [&](unsigned mask, const char* base) {
    if (found >= Max) return;
    const std::size_t offset = static_cast<std::size_t>(base - begin);
    while (mask != 0) {
      tabs.offsets[found++] = offset + static_cast<std::size_t>(__builtin_ctz(mask));
      mask &= mask - 1;
    }
  };
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i tab = _mm_set1_epi8('\t');
  // Looks at the sixteen bytes at `at` less the first `shift` ones, which start at `base`;
  // returns where their first LF is, or null.
  auto step = [&](const char* at, const char* base, unsigned shift) -> const char* {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const unsigned lf =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, newline))) >> shift;
    const unsigned tab_bits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, tab))) >> shift;
    if (lf != 0) {
      take(tab_bits & ((lf & (0u - lf)) - 1), base);
      return base + __builtin_ctz(lf);
    }
    take(tab_bits, base);
    return nullptr;
  };
  if (end - p >= 16) {
    while (end - p >= 16) {
      if (const char* lf = step(p, p, 0)) return done(static_cast<std::size_t>(lf - begin));
      p += 16;
      // Once the TABs wanted are known, only the LF is left to find.
      if (found >= Max) {
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        return done(lf == nullptr ? text.size()
                                  : static_cast<std::size_t>(static_cast<const char*>(lf) - begin));
      }
    }
    // The last sixteen bytes of the text, less the ones already looked at.
    if (p < end) {
      if (const char* lf = step(end - 16, p, static_cast<unsigned>(16 - (end - p)))) {
        return done(static_cast<std::size_t>(lf - begin));
      }
    }
    return done(text.size());
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\n') return done(static_cast<std::size_t>(p - begin));
    if (*p == '\t' && found < Max) tabs.offsets[found++] = static_cast<std::size_t>(p - begin);
  }
  return done(text.size());
}

// TabOffsets for records with long columns (sequences, qualities), where most steps hold no
// TAB: thirty-two bytes per step on processors with AVX2. (For records of short columns the
// call costs more than the wider step saves.)
template <std::size_t Max>
struct LongColumnTabOffsets : TabOffsets<Max> {
  std::size_t find_line_end(std::string_view text) {
#if defined(__x86_64__)
    if (text.size() >= 32 && has_avx2()) return find_line_end_and_tabs_avx2(text, *this);
#endif
    return find_line_end_and_tabs(text, *this);
  }
};

// The length of the leading run of ASCII letters of a line, found while looking for its end. A
// line of letters alone (sequence) ends its run at its LF, so one pass finds both. A line scanner
// for LineSource::next_line.
struct LeadingLetters {
  std::size_t letters = 0;

  std::size_t find_line_end(std::string_view text) {
    letters = prefix_length_letters(text);
    // The end of the stream comes as an empty view, with no bytes to search.
    if (letters == text.size() || text[letters] == '\n') return letters;
    const void* lf = std::memchr(text.data() + letters, '\n', text.size() - letters);
    return lf == nullptr ? text.size()
                         : static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
  }
};

// Whether `text` is the one byte `byte` (such as "*" or "."), told without a call to compare.
[[gnu::always_inline]] inline bool is_byte(std::string_view text, char byte) {
  return text.size() == 1 && text[0] == byte;
}

// Whether `a` and `b` hold the same bytes. Names of contigs are short, so up to sixteen bytes are
// compared with at most four loads and no call; longer texts go to memcmp.
[[gnu::always_inline]] inline bool same_bytes(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  auto load = [](const char* p, std::size_t size) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, size);
    return word;
  };
  if (n >= 8) {
    if (n > 16) return std::memcmp(x, y, n) == 0;
    return (load(x, 8) ^ load(y, 8)) == 0 && (load(x + n - 8, 8) ^ load(y + n - 8, 8)) == 0;
  }
  if (n >= 4) {
    return (load(x, 4) ^ load(y, 4)) == 0 && (load(x + n - 4, 4) ^ load(y + n - 4, 4)) == 0;
  }
  if (n == 0) return true;
  return x[0] == y[0] && x[n / 2] == y[n / 2] && x[n - 1] == y[n - 1];
}

}  // namespace seqvet
