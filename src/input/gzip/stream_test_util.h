#pragma once

// Shared by the decoders' unit tests and fuzz targets: BGZF blocks made with zlib, bytes in memory
// as a stream, and the text and error of decoding them serially.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "input/byte_stream.h"
#include "input/gzip/gzip_decoder.h"

namespace seqvet::test_support {

// Bytes in memory, handed out at most `chunk` at a time (as a pipe would); after them, the end,
// or `failure` on every later read when one is given.
class MemoryStream final : public ByteStream {
 public:
  MemoryStream(std::string bytes, std::size_t chunk, std::optional<std::string> failure = {})
      : bytes_(std::move(bytes)), chunk_(chunk), failure_(std::move(failure)) {}
  std::expected<std::size_t, IoError> read(char* out, std::size_t capacity) override {
    if (pos_ == bytes_.size() && failure_) return std::unexpected(IoError{*failure_});
    const std::size_t n = std::min({capacity, chunk_, bytes_.size() - pos_});
    std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  std::size_t chunk_;
  std::optional<std::string> failure_;
};

inline void put_little_endian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One BGZF block of `text`, deflated by zlib at `level` (0 stores it).
inline std::string bgzf_block(std::string_view text, int level = 6) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  std::string data(deflateBound(&z, text.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(data.data());
  z.avail_out = static_cast<uInt>(data.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
  data.resize(z.total_out);
  deflateEnd(&z);
  std::string block(
      "\x1F\x8B\x08\x04\x00\x00\x00\x00\x00\xFF\x06\x00"
      "BC\x02\x00",
      16);
  put_little_endian(block, static_cast<std::uint32_t>(18 + data.size() + 8 - 1), 2);
  block += data;
  put_little_endian(block,
                    static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()),
                                                     static_cast<uInt>(text.size()))),
                    4);
  put_little_endian(block, static_cast<std::uint32_t>(text.size()), 4);
  return block;
}

// The text a decoder delivered and the error that ended it, if any.
struct Decoded {
  std::string bytes;
  std::optional<std::string> error;
  bool operator==(const Decoded&) const = default;
};

// Everything `stream` delivers, read as a line source reads it, and the error that ends it.
inline Decoded read_to_end(ByteStream& stream) {
  Decoded out;
  std::vector<char> buffer(128 * 1024);
  for (;;) {
    auto got = stream.read(buffer.data(), buffer.size());
    if (!got) {
      out.error = got.error().text;
      return out;
    }
    if (*got == 0) return out;
    out.bytes.append(buffer.data(), *got);
  }
}

// Everything a stream that lends its blocks delivers through next_block(), and the error that
// ends it.
inline Decoded blocks_to_end(ByteStream& stream) {
  Decoded out;
  for (;;) {
    auto block = stream.next_block();
    if (!block) {
      out.error = block.error().text;
      return out;
    }
    if (block->empty()) return out;
    out.bytes += *block;
  }
}

// Shown by the test framework when two results differ.
inline void PrintTo(const Decoded& d, std::ostream* out) {
  std::size_t lines = 0;
  for (char c : d.bytes) lines += c == '\n';
  *out << d.bytes.size() << " bytes, " << lines << " lines, last 20 bytes '"
       << d.bytes.substr(d.bytes.size() - std::min<std::size_t>(20, d.bytes.size())) << "', error "
       << d.error.value_or("none");
}

// What GzipDecoder makes of `stored`.
inline Decoded decode_serially(const std::string& stored) {
  GzipDecoder decoder(std::make_unique<MemoryStream>(stored, stored.size()));
  return read_to_end(decoder);
}

}  // namespace seqvet::test_support
