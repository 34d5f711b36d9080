/*
 * Gathers the fixer's many small writes in one buffer and passes them on to a ByteSink, which
 * stores them plain, compresses them or keeps them in memory. Bytes go from write() to the change
 * watch and the buffer, then through flush_buffer() to the sink, and finish() pushes out the rest
 * before it completes the sink. Errors of the sink surface in whichever call happens to flush, so
 * a successful write() does not mean that the bytes have reached the file.
 */
#include "fixer/fix_writer.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "fixer/bgzf_sink.h"
#include "fixer/gzip_sink.h"
#include "fixer/write_all.h"

namespace seqvet {
namespace {

constexpr std::size_t kBufferSize = 128 * 1024;

class PlainSink final : public ByteSink {
 public:
  explicit PlainSink(UniqueFd fd) : fd_(std::move(fd)) {}

  std::expected<void, IoError> write(std::string_view bytes) override {
    return write_all(fd_.get(), bytes);
  }

  std::expected<void, IoError> finish() override {
    // release() gives up ownership first, so the destructor of fd_ cannot close the same
    // descriptor again. The result matters because some file systems report a failed write only on
    // close.
    if (::close(fd_.release()) != 0) return std::unexpected(os_error(errno));
    return {};
  }

 private:
  UniqueFd fd_;
};

// The output kept in memory.
class MemorySink final : public ByteSink {
 public:
  std::expected<void, IoError> write(std::string_view bytes) override {
    bytes_.append(bytes);
    return {};
  }
  std::expected<void, IoError> finish() override { return {}; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace

FixWriter::FixWriter(std::unique_ptr<ByteSink> sink)
    : sink_(std::move(sink)), buffer_(std::make_unique<char[]>(kBufferSize)) {}

// Resetting used_ leaves the moved-from writer with nothing pending, which fits its buffer and
// sink now being null.
FixWriter::FixWriter(FixWriter&& other) noexcept
    : sink_(std::move(other.sink_)),
      buffer_(std::move(other.buffer_)),
      used_(std::exchange(other.used_, 0)),
      watch_(std::move(other.watch_)),
      watching_(other.watching_),
      in_memory_(other.in_memory_),
      input_copy_(std::move(other.input_copy_)) {}

FixWriter::~FixWriter() = default;

std::expected<FixWriter, IoError> FixWriter::create(const std::string& path,
                                                    Compression compression, unsigned threads) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) return std::unexpected(os_error(errno));
  return over(std::move(fd), compression, threads);
}

std::expected<FixWriter, IoError> FixWriter::over(UniqueFd fd, Compression compression,
                                                  unsigned threads) {
  std::expected<std::unique_ptr<ByteSink>, IoError> sink;
  switch (compression) {
    case Compression::Plain:
      sink = std::make_unique<PlainSink>(std::move(fd));
      break;
    case Compression::Gzip:
      sink = make_gzip_sink(std::move(fd), threads);
      break;
    case Compression::Bgzf:
      sink = make_bgzf_sink(std::move(fd), threads);
      break;
  }
  if (!sink) return std::unexpected(sink.error());
  return FixWriter(std::move(*sink));
}

FixWriter FixWriter::in_memory() {
  FixWriter writer(std::make_unique<MemorySink>());
  writer.in_memory_ = true;
  return writer;
}

void FixWriter::note_input(std::string_view raw) {
  watch_.input(raw);
  if (in_memory_) input_copy_.append(raw);
}

// The cast holds because only in_memory() sets in_memory_, and it always pairs it with a
// MemorySink. Bytes still in the buffer are absent until finish() has flushed them.
const std::string& FixWriter::output_copy() const {
  static const std::string none;
  return in_memory_ ? static_cast<const MemorySink&>(*sink_).bytes() : none;
}

std::expected<void, IoError> FixWriter::flush_buffer() {
  if (used_ == 0) return {};
  // Cleared before the write, so bytes whose write failed are not sent a second time by a later
  // flush.
  const std::size_t pending = std::exchange(used_, 0);
  return sink_->write(std::string_view(buffer_.get(), pending));
}

std::expected<void, IoError> FixWriter::write(std::string_view bytes) {
  if (watching_) watch_.output(bytes);
  // used_ never exceeds kBufferSize, so the subtraction cannot wrap.
  if (bytes.size() <= kBufferSize - used_) {
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return {};
  }
  auto flushed = flush_buffer();
  if (!flushed) return flushed;
  // Goes straight to the sink, which keeps the order because the buffer was just emptied. With 10
  // bytes pending, a write of 140000 does not fit in 131072: the 10 are flushed, then the 140000
  // pass by the buffer.
  if (bytes.size() >= kBufferSize) return sink_->write(bytes);
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
  return {};
}

std::expected<void, IoError> FixWriter::finish() {
  if (auto flushed = flush_buffer(); !flushed) return flushed;
  return sink_->finish();
}

}  // namespace seqvet
