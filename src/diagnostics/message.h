#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

#include "diagnostics/text_store.h"

namespace seqvet {

namespace message_detail {

// Not constexpr: reaching it while a message format is checked is what fails the build.
void invalid_message_format();

// The number of `{}` in `text`; any other brace but "{{" and "}}" is invalid.
consteval std::size_t count_placeholders(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{' && text[i] != '}') continue;
    if (i + 1 < text.size() && text[i + 1] == text[i]) {
      ++i;
    } else if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '}') {
      ++count;
      ++i;
    } else {
      invalid_message_format();
    }
  }
  return count;
}

}  // namespace message_detail

// The static text of a finding's message, with `{}` where its values go ("{{" and "}}" stand for
// single braces). Checked when the program is built: the text has one `{}` per value and no other
// braces. The text must outlive every report (a literal or a constant).
template <class... Args>
class MessageFormat {
 public:
  template <class Text>
  requires std::is_convertible_v<const Text&, std::string_view>
  consteval MessageFormat(const Text& text) : text_(text) {
    if (message_detail::count_placeholders(text_) != sizeof...(Args)) {
      message_detail::invalid_message_format();
    }
  }

  constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// A finding's message: its static format and the values that fill the format's `{}`, kept as text
// (each a length, then its bytes) outside the finding. The part of a message that is the same
// for every finding of a rule is thus stored once, in the program.
class Message {
 public:
  Message() = default;
  // A message taken literally, braces included. The text must outlive the message.
  Message(std::string_view text) : format_(text) {}  // NOLINT: implicit, like a string
  Message(const char* text) : format_(text) {}       // NOLINT: implicit, like a string
  Message(std::string&&) = delete;                   // would refer to a dead string
  Message(std::string_view format, const char* values) : format_(format), values_(values) {}

  void append_to(std::string& out) const;
  std::string text() const;

  // The same message with its values kept (again) in `store`: for a finding moved from one
  // report to another.
  Message kept_in(TextStore& store) const;

  friend bool operator==(const Message& message, std::string_view text) {
    return message.text() == text;
  }

 private:
  std::string_view format_;
  const char* values_ = nullptr;  // null when `format_` is the message itself
};

std::ostream& operator<<(std::ostream& out, const Message& message);

namespace message_detail {

// Appends the length of `text` (seven bits per byte, low bits first) and `text`.
void append_value(fmt::memory_buffer& values, std::string_view text);

template <class T>
void append_formatted_value(fmt::memory_buffer& values, const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    append_value(values, std::string_view(value));
  } else {
    fmt::memory_buffer text;
    fmt::format_to(std::back_inserter(text), "{}", value);
    append_value(values, std::string_view(text.data(), text.size()));
  }
}

// Keeps the packed values in `store`; never null.
const char* keep_values(TextStore& store, const fmt::memory_buffer& values);

}  // namespace message_detail

// The message of `format` filled with `values` (each formatted as fmt's "{}" would), the values
// kept in `store`.
template <class... Args>
Message make_message(TextStore& store, MessageFormat<std::type_identity_t<Args>...> format,
                     const Args&... values) {
  fmt::memory_buffer packed;
  (message_detail::append_formatted_value(packed, values), ...);
  return Message(format.text(), message_detail::keep_values(store, packed));
}

}  // namespace seqvet
