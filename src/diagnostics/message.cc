/*
 * Packs a message's values as length-prefixed bytes and fills them into its format when the text
 * is wanted. append_value writes the packing and next_value reads it back, so the two must change
 * together. The packed block records neither its value count nor its total size: readers take one
 * value per `{}` and rely on the format matching.
 */
#include "diagnostics/message.h"

#include <cstring>
#include <ostream>

namespace seqvet {
namespace message_detail {

void invalid_message_format() {}

void append_value(fmt::memory_buffer& values, std::string_view text) {
  std::size_t size = text.size();
  // A set high bit says another length byte follows: 300 becomes 0xAC 0x02. The loop runs at least
  // once, so an empty text still writes a zero length.
  do {
    const auto low = static_cast<unsigned char>(size & 0x7f);
    size >>= 7;
    values.push_back(static_cast<char>(size == 0 ? low : (low | 0x80)));
  } while (size != 0);
  values.append(text.data(), text.data() + text.size());
}

const char* keep_values(TextStore& store, const fmt::memory_buffer& values) {
  char* at = store.allocate(values.size());
  if (values.size() != 0) std::memcpy(at, values.data(), values.size());
  return at;
}

}  // namespace message_detail

namespace {

// The next packed value at `values`, which moves past it.
std::string_view next_value(const char*& values) {
  std::size_t size = 0;
  unsigned shift = 0;
  for (;;) {
    const auto byte = static_cast<unsigned char>(*values++);
    // Low bits come first: 0xAC gives 44, then 0x02 shifted by 7 adds 256, making 300.
    size |= static_cast<std::size_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) break;
    shift += 7;
  }
  const std::string_view value(values, size);
  values += size;
  return value;
}

}  // namespace

void Message::append_to(std::string& out) const {
  // Null marks literal text, whose braces are copied as they are. A format without values has a
  // non-null pointer and still gets "{{" reduced to "{".
  if (values_ == nullptr) {
    out += format_;
    return;
  }
  const char* values = values_;
  std::size_t literal_start = 0;
  for (std::size_t i = 0; i < format_.size(); ++i) {
    const char c = format_[i];
    if (c != '{' && c != '}') continue;
    out.append(format_, literal_start, i - literal_start);
    // The format was checked when it was built: a brace is "{}", "{{" or "}}".
    if (c == '{' && format_[i + 1] == '}') {
      out += next_value(values);
    } else {
      out += c;
    }
    // Steps over the pair's second brace, so "{{{}}}" reads as "{{", "{}", "}}".
    ++i;
    literal_start = i + 1;
  }
  out.append(format_, literal_start);
}

Message Message::kept_in(TextStore& store) const {
  if (values_ == nullptr) return *this;
  // Walks the format to find where the last value ends, which gives the size to copy. Both braces
  // of a pair are skipped, or the middle of "{{}}" would pass for a placeholder.
  const char* end = values_;
  for (std::size_t i = 0; i + 1 < format_.size(); ++i) {
    if (format_[i] == '{' && format_[i + 1] == '}') (void)next_value(end);
    if (format_[i] == '{' || format_[i] == '}') ++i;
  }
  const auto size = static_cast<std::size_t>(end - values_);
  char* at = store.allocate(size);
  if (size != 0) std::memcpy(at, values_, size);
  return Message(format_, at);
}

std::string Message::text() const {
  std::string out;
  append_to(out);
  return out;
}

std::ostream& operator<<(std::ostream& out, const Message& message) {
  return out << message.text();
}

}  // namespace seqvet
