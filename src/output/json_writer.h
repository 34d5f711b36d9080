#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace seqvet {

// Appends one pretty-printed JSON value to a string: two-space indent, one member or element per
// line, ": " after keys, "[]" for an empty array. The caller opens and closes containers in
// matching pairs; keys are given only for members of objects.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  // An object or array as an array element or the top-level value.
  void begin_object();
  void begin_array();
  // An object or array as the value of member `key`.
  void begin_object(std::string_view key);
  void begin_array(std::string_view key);
  void end_object();
  void end_array();

  void string_member(std::string_view key, std::string_view value);
  // A member whose text may hold bytes that are not UTF-8 (paths are raw bytes): each invalid
  // sequence is written as U+FFFD, as the text reports show it, so the document stays valid JSON.
  void text_member(std::string_view key, std::string_view text);
  void uint_member(std::string_view key, std::uint64_t value);
  void bool_member(std::string_view key, bool value);
  void double_member(std::string_view key, double value);  // null when NaN or infinite
  void null_member(std::string_view key);

 private:
  void start_value(std::string_view key, bool keyed);
  void end_container(char close);

  std::string& out_;
  std::vector<std::size_t> item_counts_;  // per open container, how many items it has so far
};

// Appends `text` quoted: '"' and '\' get a backslash, \b \t \n \f \r stand for those control
// characters, other bytes below 0x20 become \u00XX, everything else (0x7F, UTF-8) is copied.
void append_json_string(std::string& out, std::string_view text);

}  // namespace seqvet
