#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "utils/io_error.h"

namespace seqvet {

// Compresses one gzip member at DEFLATE level 6. The member header is the fixed 10 bytes
// 1F 8B 08 00 00 00 00 00 00 FF (no name, no time, unknown system).
class GzipEncoder {
 public:
  GzipEncoder(GzipEncoder&&) noexcept;
  GzipEncoder& operator=(GzipEncoder&&) noexcept;
  ~GzipEncoder();

  static std::expected<GzipEncoder, IoError> create();

  // Appends the header (first call only) and whatever compressed bytes `data` yields to `out`.
  [[nodiscard]] std::expected<void, IoError> compress(std::string_view data, std::string& out);

  // Appends the end of the compressed stream and the CRC-32 and size trailer to `out`.
  [[nodiscard]] std::expected<void, IoError> finish(std::string& out);

 private:
  struct State;
  explicit GzipEncoder(std::unique_ptr<State> state);
  std::expected<void, IoError> deflate_into(std::string_view data, int flush, std::string& out);

  std::unique_ptr<State> state_;
};

}  // namespace seqvet
