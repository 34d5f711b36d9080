/*
 * Runs resume_after() over an in-memory stream with a chosen ending, and compares the text and
 * error that come out with a table of cases. Each case is read with three buffer sizes, so that
 * the end of the delivered text falls at different places within a read.
 */
#include "input/gzip/resumed_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace seqvet {
namespace {

// A serial decoder stand-in: `text`, then its end or `error`.
class Text final : public ByteStream {
 public:
  Text(std::string text, std::optional<IoError> error) : text_(std::move(text)), error_(error) {}
  std::expected<std::size_t, IoError> read(char* out, std::size_t capacity) override {
    // The error comes only once the text is used up, and again on each later call; without an
    // error, n is 0 there, which read_all() takes as the end.
    if (pos_ == text_.size() && error_) return std::unexpected(*error_);
    const std::size_t n = std::min(capacity, text_.size() - pos_);
    std::memcpy(out, text_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::string text_;
  std::size_t pos_ = 0;
  std::optional<IoError> error_;
};

struct Result {
  std::string text;
  std::string error;
};

Result read_all(ByteStream& stream, std::size_t read_size) {
  Result result;
  std::string buffer(read_size, '\0');
  for (;;) {
    auto got = stream.read(buffer.data(), buffer.size());
    if (!got) {
      result.error = got.error().text;
      // Every later read repeats the error.
      auto again = stream.read(buffer.data(), buffer.size());
      EXPECT_FALSE(again.has_value());
      return result;
    }
    if (*got == 0) return result;
    result.text.append(buffer.data(), *got);
  }
}

// The text already delivered is checked, not trusted: only the serial decoder's own text of the
// same range lets the rest through.
TEST(ResumedStreamTest, ChecksTheTextAlreadyDelivered) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string mismatch =
      "the text decoded on several threads differs from the serial decoder's";
  auto crc_of = [](std::string_view bytes) { return text_crc(0, bytes.data(), bytes.size()); };
  // "other text" has the right length but is shifted by one byte, so only the CRC tells. In "more
  // than the serial text" the CRC of 0 is never compared: the text ends one byte short, which is a
  // mismatch by itself. A decoder that fails after 500 of 1000 bytes shows its own error, as the
  // CRC is not due yet.
  const struct {
    std::string name;
    std::string serial;
    std::optional<IoError> error;
    DeliveredText delivered;
    std::string expected_text;
    std::string expected_error;
  } cases[] = {
      {"nothing delivered", text, std::nullopt, {}, text, ""},
      {"the same text",
       text,
       std::nullopt,
       {1000, crc_of(text.substr(0, 1000))},
       text.substr(1000),
       ""},
      {"all of it", text, std::nullopt, {text.size(), crc_of(text)}, "", ""},
      {"other text", text, std::nullopt, {1000, crc_of(text.substr(1, 1000))}, "", mismatch},
      {"more than the serial text", text, std::nullopt, {text.size() + 1, 0}, "", mismatch},
      {"the serial decoder fails first",
       text.substr(0, 500),
       IoError{"corrupt deflate stream"},
       {1000, crc_of(text.substr(0, 1000))},
       "",
       "corrupt deflate stream"},
      {"the serial decoder fails after",
       text.substr(0, 5000),
       IoError{"corrupt deflate stream"},
       {1000, crc_of(text.substr(0, 1000))},
       text.substr(1000, 4000),
       "corrupt deflate stream"},
  };
  for (const auto& c : cases) {
    // The text is 48890 bytes, so the largest buffer takes it whole in one read. With reads of 7,
    // the 1000 delivered bytes end inside the 143rd, which drops 6 bytes and returns 1.
    for (const std::size_t read_size : {std::size_t{7}, std::size_t{4096}, std::size_t{1} << 17}) {
      SCOPED_TRACE(c.name + ", reads of " + std::to_string(read_size));
      const auto resumed = resume_after(std::make_unique<Text>(c.serial, c.error), c.delivered);
      const Result result = read_all(*resumed, read_size);
      // A failure here prints only the expression, not tens of kilobytes of text.
      EXPECT_TRUE(result.text == c.expected_text);
      EXPECT_EQ(result.error, c.expected_error);
    }
  }
}

}  // namespace
}  // namespace seqvet
