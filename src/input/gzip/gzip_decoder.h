#pragma once

#include <cstddef>
#include <expected>
#include <memory>

#include "input/byte_stream.h"
#include "utils/io_error.h"

namespace seqvet {

// Streaming decoder of concatenated gzip members: the decompressed stream continues across
// member boundaries and ends only when the input ends at a member boundary. Uses ISA-L's
// inflate. A fault (corrupt or truncated data, a checksum mismatch) is reported by the read
// after the one that delivered the last bytes decoded before it. Zero bytes after the last
// member are padding and ignored; any other bytes there that do not begin a gzip header end the
// stream with "unexpected data after the last gzip member".
class GzipDecoder final : public ByteStream {
 public:
  // `compressed` is the raw input, read in blocks of 32 KiB. `after_member`: the input starts
  // right after a member of the same stream (a decoder taking over from another), so that it
  // may also be only the padding after the last one.
  explicit GzipDecoder(std::unique_ptr<ByteStream> compressed, bool after_member = false);
  ~GzipDecoder() override;
  GzipDecoder(const GzipDecoder&) = delete;
  GzipDecoder& operator=(const GzipDecoder&) = delete;

  // Decompresses into `out`; returns the number of bytes written, 0 at the end of the stream.
  [[nodiscard]] std::expected<std::size_t, IoError> read(char* out, std::size_t capacity) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace seqvet
