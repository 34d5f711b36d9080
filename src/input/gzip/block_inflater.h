#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace seqvet {

// Decodes the DEFLATE data of one whole gzip member in a single call, for members whose size and
// decoded size are known beforehand (BGZF blocks). Not safe to share between threads.
class BlockInflater {
 public:
  BlockInflater();
  ~BlockInflater();
  BlockInflater(const BlockInflater&) = delete;
  BlockInflater& operator=(const BlockInflater&) = delete;

  // Decodes `data` into `out`. True only when the data is one complete DEFLATE stream that ends
  // exactly at the end of `data` and yields exactly `text_size` bytes with the CRC-32 `crc` (the
  // member's trailer); on false the bytes at `out` are unspecified.
  [[nodiscard]] bool inflate(std::string_view data, char* out, std::uint32_t text_size,
                             std::uint32_t crc);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace seqvet
