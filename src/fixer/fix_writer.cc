#include "fixer/fix_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace seqvet {
namespace {

constexpr std::size_t kBufferSize = 8192;

std::expected<void, IoError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

FixWriter::FixWriter(int fd, std::optional<GzipEncoder> encoder)
    : fd_(fd), buffer_(std::make_unique<char[]>(kBufferSize)), encoder_(std::move(encoder)) {}

FixWriter::FixWriter(FixWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      used_(std::exchange(other.used_, 0)),
      encoder_(std::move(other.encoder_)),
      compressed_(std::move(other.compressed_)) {}

FixWriter::~FixWriter() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<FixWriter, IoError> FixWriter::create(const std::string& path,
                                                    Compression compression) {
  std::optional<GzipEncoder> encoder;
  if (compression == Compression::Gzip) {
    auto created = GzipEncoder::create();
    if (!created) return std::unexpected(created.error());
    encoder.emplace(std::move(*created));
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(os_error(errno));
  return FixWriter(fd, std::move(encoder));
}

std::expected<void, IoError> FixWriter::emit(std::string_view bytes) {
  if (!encoder_) return write_all(fd_, bytes);
  compressed_.clear();
  auto compressed = encoder_->compress(bytes, compressed_);
  if (!compressed) return compressed;
  return write_all(fd_, compressed_);
}

std::expected<void, IoError> FixWriter::flush_buffer() {
  if (used_ == 0) return {};
  const std::size_t pending = std::exchange(used_, 0);
  return emit(std::string_view(buffer_.get(), pending));
}

std::expected<void, IoError> FixWriter::write(std::string_view bytes) {
  if (bytes.size() <= kBufferSize - used_) {
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return {};
  }
  auto flushed = flush_buffer();
  if (!flushed) return flushed;
  if (bytes.size() >= kBufferSize) return emit(bytes);
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
  return {};
}

std::expected<void, IoError> FixWriter::finish() {
  auto flushed = flush_buffer();
  if (flushed && encoder_) {
    compressed_.clear();
    flushed = encoder_->finish(compressed_);
    if (flushed) flushed = write_all(fd_, compressed_);
  }
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && flushed) return std::unexpected(os_error(errno));
  return flushed;
}

}  // namespace seqvet
