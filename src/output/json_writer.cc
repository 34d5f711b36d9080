/*
 * Builds pretty-printed JSON by appending straight to the caller's string. The stack of item
 * counts is the only state: its depth gives the indent, and its top tells whether a comma is due.
 * Each value passes through start_value first, and the end of a container goes through
 * end_container, so layout is decided in these two places.
 */
#include "output/json_writer.h"

#include <fmt/format.h>

#include "output/json_double.h"
#include "utils/utf8.h"

namespace seqvet {

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be
        // negative and wrongly count as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          constexpr std::string_view kHex = "0123456789abcdef";
          const auto byte = static_cast<unsigned char>(c);
          const char escaped[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xf]};
          out.append(escaped, sizeof escaped);
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// A top-level value has no open container and gets no line break or indent. The second member of
// the outermost object gets a comma, a line feed and two spaces.
void JsonWriter::start_value(std::string_view key, bool keyed) {
  if (!item_counts_.empty()) {
    out_ += item_counts_.back()++ == 0 ? "\n" : ",\n";
    out_.append(2 * item_counts_.size(), ' ');
  }
  if (keyed) {
    append_json_string(out_, key);
    out_ += ": ";
  }
}

// Needs an open container. The count is popped before indenting, so the bracket lines up with the
// line that opened it; an empty container closes on the same line.
void JsonWriter::end_container(char close) {
  const std::size_t items = item_counts_.back();
  item_counts_.pop_back();
  if (items > 0) {
    out_ += '\n';
    out_.append(2 * item_counts_.size(), ' ');
  }
  out_ += close;
}

void JsonWriter::begin_object() {
  start_value({}, false);
  out_ += '{';
  // Pushed after start_value, which has to count this object in its parent first.
  item_counts_.push_back(0);
}

void JsonWriter::begin_array() {
  start_value({}, false);
  out_ += '[';
  item_counts_.push_back(0);
}

void JsonWriter::begin_object(std::string_view key) {
  start_value(key, true);
  out_ += '{';
  item_counts_.push_back(0);
}

void JsonWriter::begin_array(std::string_view key) {
  start_value(key, true);
  out_ += '[';
  item_counts_.push_back(0);
}

void JsonWriter::end_object() { end_container('}'); }

void JsonWriter::end_array() { end_container(']'); }

void JsonWriter::string_member(std::string_view key, std::string_view value) {
  start_value(key, true);
  append_json_string(out_, value);
}

void JsonWriter::text_member(std::string_view key, std::string_view text) {
  if (is_valid_utf8(text)) {
    string_member(key, text);
  } else {
    string_member(key, utf8_lossy(text));
  }
}

void JsonWriter::uint_member(std::string_view key, std::uint64_t value) {
  start_value(key, true);
  fmt::format_to(std::back_inserter(out_), "{}", value);
}

void JsonWriter::bool_member(std::string_view key, bool value) {
  start_value(key, true);
  out_ += value ? "true" : "false";
}

void JsonWriter::double_member(std::string_view key, double value) {
  start_value(key, true);
  append_json_double(out_, value);
}

void JsonWriter::null_member(std::string_view key) {
  start_value(key, true);
  out_ += "null";
}

}  // namespace seqvet
