#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace seqvet {

// True when `bytes` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
// ASCII runs are checked eight bytes at a time.
bool is_valid_utf8(std::string_view bytes);

// Replaces each maximal invalid subsequence by U+FFFD, as the Unicode standard recommends.
std::string utf8_lossy(std::string_view bytes);

// Decodes the character starting at `text[pos]` of valid UTF-8 text; returns its code point and
// advances `pos` past it.
char32_t next_code_point(std::string_view text, std::size_t& pos);

// The character of valid UTF-8 text starting at byte `pos`, as a view of its bytes.
std::string_view char_at(std::string_view text, std::size_t pos);

// Unicode White_Space property.
constexpr bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace seqvet
