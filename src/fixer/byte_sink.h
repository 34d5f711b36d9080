#pragma once

#include <expected>
#include <string_view>

#include "utils/io_error.h"

namespace seqvet {

// Where the bytes of a fix end up: the output file, written plain or compressed. Owns the file.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  [[nodiscard]] virtual std::expected<void, IoError> write(std::string_view bytes) = 0;
  // Completes the output (the compressed stream's end) and closes the file.
  [[nodiscard]] virtual std::expected<void, IoError> finish() = 0;
};

}  // namespace seqvet
