#include "fixer/gzip_sink.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "fixer/write_all.h"
#include "utils/ordered_work_queue.h"

namespace seqvet {
namespace {

constexpr int kLevel = 6;
constexpr int kRawDeflateWindowBits = -15;  // negative: no zlib wrapper, we write gzip's own
constexpr int kMemLevel = 8;
constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::size_t kDictionarySize = 32 * 1024;
constexpr std::array<unsigned char, 10> kHeader = {0x1F, 0x8B, 0x08, 0x00, 0x00,
                                                   0x00, 0x00, 0x00, 0x00, 0xFF};

IoError zlib_error(const z_stream& stream, int code) {
  return IoError{
      fmt::format("deflate failed: {}", stream.msg != nullptr ? stream.msg : zError(code))};
}

void append_le32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One piece of the data on its way through a worker.
struct Block {
  std::string input;
  std::string dictionary;  // the 32 KiB of data before `input`; empty for the first block
  std::string output;      // raw DEFLATE, ending byte-aligned (sync flush) or the stream's end
  std::uint32_t crc = 0;
  bool last = false;
  std::optional<IoError> error;  // of the compression
};

// A raw deflate stream at level 6, reset for every block.
class Deflater {
 public:
  Deflater() {
    initialised_ = deflateInit2(&stream_, kLevel, Z_DEFLATED, kRawDeflateWindowBits, kMemLevel,
                                Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Deflater() {
    if (initialised_) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  std::expected<void, IoError> compress(Block& block) {
    if (!initialised_) return std::unexpected(IoError{"deflate failed: cannot initialise"});
    int code = deflateReset(&stream_);
    if (code == Z_OK && !block.dictionary.empty()) {
      code = deflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(block.dictionary.data()),
                                  static_cast<uInt>(block.dictionary.size()));
    }
    if (code != Z_OK) return std::unexpected(zlib_error(stream_, code));
    const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
    stream_.next_in = reinterpret_cast<Bytef*>(block.input.data());
    stream_.avail_in = static_cast<uInt>(block.input.size());
    std::string& out = block.output;
    out.resize(deflateBound(&stream_, block.input.size()) + 64);
    std::size_t used = 0;
    for (;;) {
      stream_.next_out = reinterpret_cast<Bytef*>(out.data() + used);
      stream_.avail_out = static_cast<uInt>(out.size() - used);
      code = deflate(&stream_, flush);
      used = out.size() - stream_.avail_out;
      if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
        return std::unexpected(zlib_error(stream_, code));
      }
      const bool complete =
          block.last ? code == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out != 0;
      if (complete) break;
      out.resize(out.size() * 2);
    }
    out.resize(used);
    block.crc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(block.input.data()),
                                         static_cast<uInt>(block.input.size())));
    return {};
  }

 private:
  z_stream stream_{};
  bool initialised_ = false;
};

class GzipSink final : public ByteSink {
 public:
  using Queue = OrderedWorkQueue<Block, Deflater>;

  // Null when memory for the blocks is lacking. A worker the system will not start is one fewer;
  // without any, this thread compresses each block as it writes it.
  static std::unique_ptr<GzipSink> create(UniqueFd fd, unsigned threads) {
    auto queue = Queue::create(threads, 2 * threads + 1, CallerRuns::OnlyWithoutWorkers,
                               [](Deflater& deflater, Block& block, const StopFlag&) {
                                 block.error.reset();
                                 if (auto compressed = deflater.compress(block); !compressed) {
                                   block.error = compressed.error();
                                 }
                               });
    if (!queue) return nullptr;
    std::unique_ptr<GzipSink> sink(new GzipSink(std::move(fd), std::move(queue)));
    sink->current_ = sink->queue_->acquire();
    sink->start_block(*sink->current_);
    return sink;
  }

  std::expected<void, IoError> write(std::string_view bytes) override {
    while (!bytes.empty()) {
      Block& block = *current_;
      const std::size_t room = kBlockSize - block.input.size();
      const std::size_t take = std::min(room, bytes.size());
      block.input.append(bytes.data(), take);
      bytes.remove_prefix(take);
      if (block.input.size() == kBlockSize) {
        submit(block);
        current_ = queue_->acquire();
        if (current_ == nullptr) {
          // Every block is out: the oldest is written to make room.
          if (auto written = write_oldest(); !written) return std::unexpected(written.error());
          current_ = queue_->acquire();
        }
        start_block(*current_);
      }
    }
    return {};
  }

  std::expected<void, IoError> finish() override {
    current_->last = true;
    submit(*current_);
    current_ = nullptr;
    for (;;) {
      auto written = write_oldest();
      if (!written) return std::unexpected(written.error());
      if (!*written) break;
    }
    std::string trailer;
    append_le32(trailer, crc_);
    append_le32(trailer, size_);
    if (auto written = write_all(fd_.get(), trailer); !written) return written;
    if (::close(fd_.release()) != 0) return std::unexpected(os_error(errno));
    return {};
  }

 private:
  GzipSink(UniqueFd fd, std::unique_ptr<Queue> queue)
      : fd_(std::move(fd)), queue_(std::move(queue)) {}

  // Makes `block` ready to be filled after the data so far.
  void start_block(Block& block) const {
    block.input.clear();
    block.input.reserve(kBlockSize);
    block.dictionary = tail_;
    block.last = false;
  }

  void submit(Block& block) {
    // The next block's dictionary: the last 32 KiB of the data so far.
    std::string_view data = block.input;
    if (data.size() >= kDictionarySize) {
      tail_.assign(data.substr(data.size() - kDictionarySize));
    } else {
      tail_ = block.dictionary + block.input;
      if (tail_.size() > kDictionarySize) tail_.erase(0, tail_.size() - kDictionarySize);
    }
    queue_->submit(block);
  }

  // Writes the oldest block compressed and not yet written; false when there is none.
  std::expected<bool, IoError> write_oldest() {
    const auto taken = queue_->take();
    if (taken.job == nullptr) return false;
    Block& block = *taken.job;
    if (taken.outcome == JobOutcome::OutOfMemory) return std::unexpected(IoError{"out of memory"});
    if (taken.outcome != JobOutcome::Done) {
      return std::unexpected(IoError{"deflate failed: worker stopped"});
    }
    if (block.error) return std::unexpected(*block.error);
    if (!header_written_) {
      header_written_ = true;
      const std::string_view header(reinterpret_cast<const char*>(kHeader.data()), kHeader.size());
      if (auto written = write_all(fd_.get(), header); !written) {
        return std::unexpected(written.error());
      }
    }
    if (auto written = write_all(fd_.get(), block.output); !written) {
      return std::unexpected(written.error());
    }
    crc_ = static_cast<std::uint32_t>(
        crc32_combine(crc_, block.crc, static_cast<z_off_t>(block.input.size())));
    size_ += static_cast<std::uint32_t>(block.input.size());  // modulo 2^32, as gzip stores it
    queue_->recycle(block);
    return true;
  }

  UniqueFd fd_;
  Block* current_ = nullptr;  // the block being filled
  std::string tail_;
  std::uint32_t crc_ = 0;
  std::uint32_t size_ = 0;
  bool header_written_ = false;
  // Blocks, filled in turn and written out in the same turn; its workers end (dropping blocks
  // not yet compressed) before the sink goes.
  std::unique_ptr<Queue> queue_;
};

}  // namespace

std::expected<std::unique_ptr<ByteSink>, IoError> make_gzip_sink(UniqueFd fd, unsigned threads) {
  auto sink = GzipSink::create(std::move(fd), std::max(1u, threads));
  if (!sink) return std::unexpected(IoError{"out of memory"});
  return sink;
}

}  // namespace seqvet
