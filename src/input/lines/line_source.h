#pragma once

#include <cstddef>
#include <cstdlib>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/hts/binary_format.h"
#include "input/input_file.h"
#include "input/input_options.h"
#include "utils/io_error.h"

namespace seqvet {

// A buffered, forward-only reader over one plain or gzip file that hands out one line at a
// time. Owns the file; bytes are delivered exactly as stored (after decompression). After a read
// error the source must not be read further (every later read repeats the error).
class LineSource {
 public:
  LineSource(LineSource&& other) noexcept;
  LineSource& operator=(LineSource&& other) noexcept;
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;
  ~LineSource();

  // Appends the bytes up to and including the next LF (or to the end of the stream) to `buffer`;
  // returns how many were appended, 0 at the end of the stream.
  [[nodiscard]] std::expected<std::size_t, IoError> read_line_bytes(std::string& buffer);

  // As read_line_bytes, but the bytes must be valid UTF-8; otherwise `buffer` is restored, the
  // bytes are consumed and "stream did not contain valid UTF-8" is returned.
  [[nodiscard]] std::expected<std::size_t, IoError> read_line_text(std::string& buffer);

  // The next line with its terminator as a view that stays valid until the next call; an empty
  // view means the end of the stream. Avoids the copy of read_line_bytes when the line lies
  // within the read buffer.
  [[nodiscard]] std::expected<std::string_view, IoError> next_line();

  // As next_line(), the end of the line being found by `scanner.find_line_end(bytes)`, which
  // returns the offset of the first LF of `bytes`, or their size when there is none. A caller
  // that needs more of a line than its end (where its TABs are) gathers it in that one pass. A
  // line that runs past the read buffer is scanned again whole; at the end of the stream the
  // scanner sees an empty view.
  template <class LineScanner>
  [[nodiscard]] std::expected<std::string_view, IoError> next_line(LineScanner& scanner) {
    if (pos_ != end_) {
      const char* const start = data_ + pos_;
      const std::size_t available = end_ - pos_;
      const std::size_t lf = scanner.find_line_end(std::string_view(start, available));
      if (lf < available) {
        pos_ += lf + 1;
        last_line_ascii_ = buffer_ascii_;
        return std::string_view(start, lf + 1);
      }
    }
    // The buffer is used up, or the line runs past it: once per buffer at most.
    auto line = next_line();
    if (line) scanner.find_line_end(*line);
    return line;
  }

  // Appends whole lines to `out`: those of the read buffer up to the first line end at or past
  // `want` bytes, or the one line that runs past the buffer; returns how many bytes were
  // appended, 0 at the end of the stream. The lines are those next_line() would deliver, in the
  // same order, and a read failure comes after the same lines. For a caller that cuts the text
  // into chunks of lines.
  [[nodiscard]] std::expected<std::size_t, IoError> append_lines(std::string& out,
                                                                 std::size_t want);

  // Appends whole lines to `out`, at least `want` bytes of them unless the stream ends first;
  // returns how many bytes were appended, 0 at the end of the stream. The lines are those
  // next_line() would deliver, in the same order, and a read failure comes after the same lines.
  // A stream that does not lend its blocks is read straight into `out` (the bytes of an
  // unfinished line are kept for the next call), in reads of the size the line reader makes.
  [[nodiscard]] std::expected<std::size_t, IoError> read_lines(std::string& out, std::size_t want);

  // Puts `bytes` back in front of the bytes not yet read: the next reads deliver them first. For
  // a caller that looked at the first lines (format detection) and hands the source on. Views
  // returned by next_line() before the call become invalid.
  void unread(std::string_view bytes);

  // The next bytes of the stream, without consuming them: the next reads deliver them again.
  // Each call reads the stream once more while fewer than `max` bytes are gathered (0: none,
  // only the bytes gathered so far), so a caller that judges the first lines (format detection)
  // reads no further than it needs, waits on a pipe no longer than a line reader would, and
  // never holds a line of any length whole. The view stays valid until the next read; views
  // returned by next_line() before the call become invalid.
  struct LookAhead {
    std::string_view bytes;
    bool ends = false;    // the stream ends (or fails) right after `bytes`
    bool failed = false;  // ... with a read failure, which the next reads meet again
  };
  [[nodiscard]] LookAhead look_ahead(std::size_t max);

  // The threads that decode the file besides the reader (0 for a plain file): the file's
  // share of threads left for other work is that much smaller.
  unsigned helper_threads() const { return helper_threads_; }

  // The binary container whose records the lines are the text of (BAM, CRAM, BCF); nothing for
  // a text file.
  std::optional<BinaryFormat> binary_format() const { return binary_format_; }

  // True when the line last returned by next_line() is known to be ASCII without NUL bytes (its
  // read buffer was checked in one pass when it was filled), so callers may skip their own
  // UTF-8 check and their search for NUL bytes.
  bool last_line_is_plain_ascii() const { return last_line_ascii_; }

 private:
  friend LineSource open_input(InputFile file, const std::string& name, InputOptions options);
  explicit LineSource(std::unique_ptr<ByteStream> stream,
                      std::optional<BinaryFormat> binary_format = std::nullopt);

  // Refills the read buffer; returns the number of bytes now available, 0 at the end.
  std::expected<std::size_t, IoError> fill();

  std::unique_ptr<ByteStream> stream_;  // the file, or a decoder reading it
  std::unique_ptr<char[]> buffer_;
  const char* data_ = nullptr;  // the bytes being read: buffer_, replay_ or a block lent by stream_
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  // A line that spans refills of the read buffer. Grown with realloc, which moves the pages of a
  // large buffer instead of copying them: a line of any length is held once, never twice.
  struct Spill {
    std::unique_ptr<char, void (*)(void*)> data{nullptr, std::free};
    std::size_t size = 0;
    std::size_t capacity = 0;
    void append(const char* bytes, std::size_t count);
  };
  // Appends the bytes up to and including the next LF (or to the end) to `buffer`.
  template <class Buffer>
  std::expected<std::size_t, IoError> read_line_into(Buffer& buffer);
  Spill spill_;
  std::vector<char>
      replay_;  // bytes put back by unread() or looked at, then the rest of the buffer
  bool failed_ = false;
  IoError error_;
  bool looked_to_end_ = false;    // look_ahead() met the end of the stream (or a failure)
  bool buffer_ascii_ = false;     // every byte of the read buffer is below 0x80
  bool last_line_ascii_ = false;  // see last_line_is_plain_ascii()
  std::optional<BinaryFormat> binary_format_;
  unsigned helper_threads_ = 0;
};

// Reads an open file as lines. A BAM, CRAM or BCF file (by its content) is read as the text of
// its header and records. Otherwise gzip is decided by the magic bytes 1F 8B, looked at without
// consuming them; only when fewer than two bytes can be read does `name` decide (".gz" or ".bgz",
// ignoring case).
LineSource open_input(InputFile file, const std::string& name, InputOptions options = {});

// Opens `path` (raw bytes) and reads it as above, the path being the name.
[[nodiscard]] std::expected<LineSource, IoError> open_input(const std::string& path,
                                                            InputOptions options = {});

// True when the lower-cased path text ends in ".gz" or ".bgz".
bool has_gzip_name(const std::string& path);

}  // namespace seqvet
