/*
 * Implements a pull parser over a text view: the caller names the value it expects, and the
 * matching method skips whitespace, checks the text at pos_ and moves past what it read.
 * Containers are walked by an opening call and then next_member or next_element until it returns
 * false, with each value read in between. No stack of open containers is kept, so the caller's own
 * nesting must follow the document. A non-empty error_ is the failure state that the reading
 * methods test, which lets a caller make several calls and check failed() once.
 */
#include "output/json_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace seqvet {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Writes one code point in one to four bytes, the lead byte telling the length and each later byte
// carrying six bits: U+00E9 becomes C3 A9. The caller has already ruled out lone surrogates.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

bool JsonReader::fail(std::string_view what) {
  // Only the first failure is kept, as later ones merely follow from it. The constant false result
  // lets callers return this call directly.
  if (error_.empty()) {
    const std::size_t until = std::min(pos_, text_.size());
    // The line is found by counting the line breaks before pos_, a cost paid only on failure.
    const auto line = 1 + std::count(text_.begin(), text_.begin() + static_cast<long>(until), '\n');
    error_ = fmt::format("line {}: {}", line, what);
  }
  return false;
}

void JsonReader::skip_space() {
  while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\t' ||
                                 text_[pos_] == '\r')) {
    ++pos_;
  }
}

// A mismatch is not a failure here, because next_item probes for characters that may be absent.
// Whitespace is skipped even then, so a following error names the line of the offending token.
bool JsonReader::consume(char c) {
  if (failed()) return false;
  skip_space();
  if (pos_ < text_.size() && text_[pos_] == c) {
    ++pos_;
    return true;
  }
  return false;
}

bool JsonReader::begin_object() {
  if (!consume('{')) return fail("expected an object");
  first_item_ = true;
  return true;
}

bool JsonReader::begin_array() {
  if (!consume('[')) return fail("expected an array");
  first_item_ = true;
  return true;
}

// For [1, 2] the first call wants no comma, the second consumes one, and the third meets the
// bracket and returns false. False can also mean failure, so callers must check failed() after the
// loop.
bool JsonReader::next_item(char close) {
  if (failed()) return false;
  const bool first = first_item_;
  // One flag serves nested containers: by the time an inner one has closed it is false, which is
  // right for the outer one, where an item has just been read.
  first_item_ = false;
  if (consume(close)) return false;
  if (!first && !consume(',')) return fail(fmt::format("expected ',' or '{}'", close));
  return true;
}

// Stops just after the colon, so the caller must read or skip the member's value before asking for
// the next key.
bool JsonReader::next_member(std::string& key) {
  if (!next_item('}')) return false;
  if (!read_string(key)) return false;
  if (!consume(':')) return fail("expected ':' after a key");
  return true;
}

bool JsonReader::next_element() { return next_item(']'); }

bool JsonReader::read_string(std::string& value) {
  if (!consume('"')) return fail("expected a string");
  // The string is filled as parsing goes, so after a failure it may hold a partial value.
  value.clear();
  while (pos_ < text_.size()) {
    const char c = text_[pos_++];
    if (c == '"') return true;
    if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
    if (c != '\\') {
      // Bytes from 0x20 up are copied as they stand, including those of multi-byte characters.
      value += c;
      continue;
    }
    if (pos_ >= text_.size()) break;
    const char escaped = text_[pos_++];
    switch (escaped) {
      case '"':
      case '\\':
      case '/':
        value += escaped;
        break;
      case 'b':
        value += '\b';
        break;
      case 'f':
        value += '\f';
        break;
      case 'n':
        value += '\n';
        break;
      case 'r':
        value += '\r';
        break;
      case 't':
        value += '\t';
        break;
      case 'u': {
        auto hex4 = [&](char32_t& unit) {
          unsigned parsed = 0;
          if (pos_ + 4 > text_.size()) return false;
          const auto [end, ec] =
              std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, parsed, 16);
          // from_chars stops at the first character that is not a hex digit, so 12g4 would
          // otherwise pass as 0x12.
          if (ec != std::errc() || end != text_.data() + pos_ + 4) return false;
          pos_ += 4;
          unit = parsed;
          return true;
        };
        char32_t unit = 0;
        if (!hex4(unit)) return fail("bad \\u escape");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          char32_t low = 0;
          if (pos_ + 2 > text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
            return fail("unpaired surrogate in a \\u escape");
          }
          pos_ += 2;
          if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) {
            return fail("unpaired surrogate in a \\u escape");
          }
          // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
          // largest pair gives 0x10FFFF, which fits the four-byte form.
          unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
          return fail("unpaired surrogate in a \\u escape");
        }
        append_utf8(value, unit);
        break;
      }
      default:
        return fail("bad escape in a string");
    }
  }
  return fail("unterminated string");
}

bool JsonReader::read_uint(std::uint64_t& value) {
  if (failed()) return false;
  skip_space();
  const char* begin = text_.data() + pos_;
  const char* end = text_.data() + text_.size();
  const auto [stop, ec] = std::from_chars(begin, end, value);
  // Without the look at the next character, 12.5 would be read as 12 and leave .5 behind. A minus
  // sign or a value above 64 bits is already refused by from_chars.
  if (ec != std::errc() || stop == begin ||
      (stop < end && (*stop == '.' || *stop == 'e' || *stop == 'E'))) {
    return fail("expected a whole number of at most 64 bits");
  }
  pos_ += static_cast<std::size_t>(stop - begin);
  return true;
}

bool JsonReader::read_double(double& value) {
  if (failed()) return false;
  skip_space();
  const char* begin = text_.data() + pos_;
  const char* end = text_.data() + text_.size();
  // The end test comes first so that nothing past the text is read. The character test turns away
  // .5, which from_chars would accept.
  if (begin == end || !(is_digit(*begin) || *begin == '-')) return fail("expected a number");
  const auto [stop, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc()) return fail("expected a number");
  pos_ += static_cast<std::size_t>(stop - begin);
  return true;
}

bool JsonReader::read_bool(bool& value) {
  if (failed()) return false;
  skip_space();
  const std::string_view rest = text_.substr(pos_);
  if (rest.starts_with("true")) {
    value = true;
    pos_ += 4;
    return true;
  }
  if (rest.starts_with("false")) {
    value = false;
    pos_ += 5;
    return true;
  }
  return fail("expected true or false");
}

// False without a failure means another value stands here, so a caller can try this first and then
// read the real type.
bool JsonReader::skip_null() {
  if (failed()) return false;
  skip_space();
  if (!text_.substr(pos_).starts_with("null")) return false;
  pos_ += 4;
  return true;
}

bool JsonReader::at_end() {
  if (failed()) return false;
  skip_space();
  return pos_ == text_.size() || fail("text after the end of the document");
}

}  // namespace seqvet
