#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "fixer/byte_sink.h"
#include "fixer/change_watch.h"
#include "fixer/output_compression.h"
#include "fixer/unique_fd.h"
#include "utils/io_error.h"

namespace seqvet {

// The output of a fix: plain bytes, one gzip member or BGZF, behind a 128 KiB write buffer. Owns
// the file; finish() must be called for the output to be complete (the destructor only closes).
// It also compares what is written with what the fixer read (note_input), so that a fix can tell
// whether it changed anything.
class FixWriter {
 public:
  using Compression = OutputCompression;

  FixWriter(FixWriter&& other) noexcept;
  FixWriter& operator=(FixWriter&&) = delete;
  FixWriter(const FixWriter&) = delete;
  FixWriter& operator=(const FixWriter&) = delete;
  ~FixWriter();

  // Opens `path` for writing, created with mode 0666 before the umask and truncated.
  [[nodiscard]] static std::expected<FixWriter, IoError> create(const std::string& path,
                                                                Compression compression,
                                                                unsigned threads = 1);

  // Writes to the open file `fd` from its current offset. Compression uses `threads` threads.
  [[nodiscard]] static std::expected<FixWriter, IoError> over(UniqueFd fd, Compression compression,
                                                              unsigned threads);

  // Keeps the output in memory, uncompressed, and a copy of every byte noted as read: the two
  // sides of a diff.
  [[nodiscard]] static FixWriter in_memory();

  [[nodiscard]] std::expected<void, IoError> write(std::string_view bytes);

  // Flushes the buffer, completes the compressed stream if any and closes the file.
  [[nodiscard]] std::expected<void, IoError> finish();

  // The raw bytes of one input line, noted as the fixer reads them.
  void note_input(std::string_view raw);
  // Output bytes held back (for a sort), compared where they stood in the input; the later
  // writes of held bytes follow stop_watching().
  void note_output(std::string_view bytes) { watch_.output(bytes); }
  // A change that the bytes compared do not show (records put in another order).
  void note_change() { watch_.mark_changed(); }
  void stop_watching() { watching_ = false; }
  // Whether the output equals the input byte for byte (before compression).
  bool unchanged() const { return watch_.unchanged(); }

  // With in_memory(): the bytes read and the bytes written.
  const std::string& input_copy() const { return input_copy_; }
  const std::string& output_copy() const;

 private:
  explicit FixWriter(std::unique_ptr<ByteSink> sink);
  std::expected<void, IoError> flush_buffer();

  std::unique_ptr<ByteSink> sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  ChangeWatch watch_;
  bool watching_ = true;
  bool in_memory_ = false;
  std::string input_copy_;
};

}  // namespace seqvet
