/*
 * Checks, repairs and walks UTF-8 text. Validation and lossy repair share one sequence checker, so
 * they agree on which bytes are invalid. The code point and character readers do no such check:
 * they trust the lead byte and need text that is already valid.
 */
#include "utils/utf8.h"

#include <cstring>

#include "utils/byte_scan.h"

namespace seqvet {
namespace {

// Length of the valid sequence starting at p (1 to 4), or 0 when it is invalid; `max_valid`
// receives how many bytes form the longest valid prefix (for U+FFFD substitution).
std::size_t sequence_length(const unsigned char* p, std::size_t avail, std::size_t& max_valid) {
  const unsigned char b0 = p[0];
  max_valid = 0;
  std::size_t need;
  // The second byte's range narrows after four lead bytes: E0 80..9F and F0 80..8F would be
  // overlong, ED A0..BF a surrogate, F4 90..BF above U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 < 0x80) {
    max_valid = 1;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  max_valid = 1;
  for (std::size_t i = 1; i < need; ++i) {
    if (i >= avail) return 0;
    const unsigned char b = p[i];
    const unsigned char l = (i == 1) ? lo : 0x80;
    const unsigned char h = (i == 1) ? hi : 0xBF;
    if (b < l || b > h) return 0;
    max_valid = i + 1;
  }
  return need;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = ascii_prefix_length(bytes);
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    std::size_t max_valid;
    const std::size_t len = sequence_length(p + i, n - i, max_valid);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t max_valid;
    const std::size_t len = sequence_length(p + i, n - i, max_valid);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      // A byte that cannot lead has max_valid 0, so step over one byte or the loop would never
      // end. For E2 82 'b' max_valid is 2: one U+FFFD, then 'b' is read afresh.
      i += max_valid == 0 ? 1 : max_valid;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  // Keeps the lead byte's payload bits: C3 A9 starts with 3, then 3 << 6 | 0x29 gives U+00E9.
  char32_t c = b0 & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < len && pos + i < text.size(); ++i) {
    c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
  }
  pos += len;
  return c;
}

std::string_view char_at(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  next_code_point(text, end);
  // next_code_point adds the full length even when text ends inside the sequence, so end can lie
  // past it.
  if (end > text.size()) end = text.size();
  return text.substr(pos, end - pos);
}

}  // namespace seqvet
