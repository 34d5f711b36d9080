#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "fixer/byte_sink.h"
#include "fixer/output_compression.h"
#include "fixer/unique_fd.h"
#include "utils/io_error.h"

namespace seqvet {

// The output of a fix: plain bytes, one gzip member or BGZF, behind a 128 KiB write buffer. Owns
// the file; finish() must be called for the output to be complete (the destructor only closes).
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

  [[nodiscard]] std::expected<void, IoError> write(std::string_view bytes);

  // Flushes the buffer, completes the compressed stream if any and closes the file.
  [[nodiscard]] std::expected<void, IoError> finish();

 private:
  explicit FixWriter(std::unique_ptr<ByteSink> sink);
  std::expected<void, IoError> flush_buffer();

  std::unique_ptr<ByteSink> sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace seqvet
