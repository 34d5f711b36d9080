#include "output/escape_controls.h"

#include <cstddef>

namespace seqvet {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool is_line_break(unsigned char b) { return b == '\n' || b == '\r'; }

// True for the first byte of a character `escape` selects; `next` is the byte after it, or 0.
bool selects(ControlEscape escape, unsigned char b, unsigned char next) {
  switch (escape) {
    case ControlEscape::None:
      return false;
    case ControlEscape::LineBreaks:
      return is_line_break(b);
    case ControlEscape::Controls:
      return (b < 0x20 && b != '\t') || b == 0x7F || (b == 0xC2 && next >= 0x80 && next <= 0x9F);
  }
  return false;
}

}  // namespace

void append_escaped(std::string& out, std::string_view text, ControlEscape escape) {
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Printable ASCII and the bytes of other characters pass: the common case costs one test.
    if (b >= 0x20 && b != 0x7F && b != 0xC2) continue;
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (!selects(escape, b, next)) continue;
    out.append(text, copied, i - copied);
    if (b == 0xC2) {
      out += "\\u{";
      out += kHexDigits[next >> 4];
      out += kHexDigits[next & 0xF];
      out += '}';
      ++i;
    } else {
      out += "\\x";
      out += kHexDigits[b >> 4];
      out += kHexDigits[b & 0xF];
    }
    copied = i + 1;
  }
  out.append(text, copied, std::string_view::npos);
}

}  // namespace seqvet
