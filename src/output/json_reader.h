#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace seqvet {

// Reads one JSON document value by value, in document order, from text held by the caller. Each
// call reads what the caller expects next; when the text holds something else, or is not JSON,
// the reader fails: the call returns false (or nothing) and error() says what was expected where.
// After a failure every call fails.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  // "{", then members: next_member() gives each key in turn and false at the closing "}".
  bool begin_object();
  bool next_member(std::string& key);
  // "[", then elements: next_element() is true before each element and false at the closing "]".
  bool begin_array();
  bool next_element();

  bool read_string(std::string& value);  // escapes decoded; \u escapes become UTF-8
  bool read_uint(std::uint64_t& value);  // a non-negative integer within 64 bits
  bool read_double(double& value);
  bool read_bool(bool& value);
  // Reads null and returns true when the next value is null; otherwise reads nothing.
  bool skip_null();

  // Whitespace alone may follow the value read last.
  bool at_end();

  bool failed() const { return !error_.empty(); }
  // "line 3: expected a string" for the first failure.
  const std::string& error() const { return error_; }
  // Fails with `what` at the current position (for what the caller finds wrong in a value).
  bool fail(std::string_view what);

 private:
  void skip_space();
  bool consume(char c);
  bool next_item(char close);

  std::string_view text_;
  std::size_t pos_ = 0;
  bool first_item_ = false;  // the container just opened has no item yet
  std::string error_;
};

}  // namespace seqvet
