/*
 * Replays a serial stream over text that was already handed out. read() uses the caller's buffer
 * as scratch space for the replayed bytes, folds them into a running CRC-32 and drops them, then
 * passes the stream through once length and checksum agree.
 */
#include "input/gzip/resumed_stream.h"

#include <isa-l/crc.h>

#include <algorithm>
#include <cstring>

namespace seqvet {
namespace {

class ResumedStream final : public ByteStream {
 public:
  ResumedStream(std::unique_ptr<ByteStream> serial, DeliveredText delivered)
      : serial_(std::move(serial)), delivered_(delivered) {}

  std::expected<std::size_t, IoError> read(char* out, std::size_t capacity) override {
    // Without this check, a read after a CRC mismatch would find skipped_ equal to delivered_.size
    // and pass on the text that follows.
    if (mismatched_) return std::unexpected(mismatch());
    for (;;) {
      auto got = serial_->read(out, capacity);
      if (!got || skipped_ == delivered_.size) return got;
      const auto skip =
          static_cast<std::size_t>(std::min<std::uint64_t>(delivered_.size - skipped_, *got));
      crc_ = text_crc(crc_, out, skip);
      skipped_ += skip;
      mismatched_ = *got == 0 || (skipped_ == delivered_.size && crc_ != delivered_.crc);
      if (mismatched_) return std::unexpected(mismatch());
      if (skip == *got) continue;
      // With 1000 bytes delivered, a read that gets 4096 moves the last 3096 to the front; source
      // and target overlap, hence memmove.
      std::memmove(out, out + skip, *got - skip);
      return *got - skip;
    }
  }

 private:
  static IoError mismatch() {
    return IoError{"the text decoded on several threads differs from the serial decoder's"};
  }

  std::unique_ptr<ByteStream> serial_;
  const DeliveredText delivered_;
  std::uint64_t skipped_ = 0;
  std::uint32_t crc_ = 0;
  bool mismatched_ = false;
};

}  // namespace

std::uint32_t text_crc(std::uint32_t crc, const void* bytes, std::uint64_t size) {
  return crc32_gzip_refl(crc, static_cast<const unsigned char*>(bytes), size);
}

std::unique_ptr<ByteStream> resume_after(std::unique_ptr<ByteStream> serial,
                                         DeliveredText delivered) {
  return std::make_unique<ResumedStream>(std::move(serial), delivered);
}

}  // namespace seqvet
