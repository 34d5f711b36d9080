#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fixer/gzip_encoder.h"
#include "utils/io_error.h"

namespace seqvet {

// The output of a fix: plain bytes, or one gzip member, behind an 8 KiB write buffer. Owns the
// file; finish() must be called for the output to be complete (the destructor only closes).
class FixWriter {
 public:
  enum class Compression { Plain, Gzip };

  FixWriter(FixWriter&& other) noexcept;
  FixWriter& operator=(FixWriter&&) = delete;
  FixWriter(const FixWriter&) = delete;
  FixWriter& operator=(const FixWriter&) = delete;
  ~FixWriter();

  // Opens `path` for writing, created with mode 0666 before the umask and truncated.
  [[nodiscard]] static std::expected<FixWriter, IoError> create(const std::string& path,
                                                                Compression compression);

  [[nodiscard]] std::expected<void, IoError> write(std::string_view bytes);

  // Flushes the buffer, completes the gzip member and closes the file.
  [[nodiscard]] std::expected<void, IoError> finish();

 private:
  FixWriter(int fd, std::optional<GzipEncoder> encoder);
  std::expected<void, IoError> flush_buffer();
  std::expected<void, IoError> emit(std::string_view bytes);

  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::optional<GzipEncoder> encoder_;
  std::string compressed_;  // reused between flushes
};

}  // namespace seqvet
