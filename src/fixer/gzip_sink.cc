#include "fixer/gzip_sink.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixer/signal_cleanup.h"
#include "fixer/write_all.h"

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
  bool queued = false;  // handed to the workers, output not written yet
  bool done = false;    // compressed (or failed)
  std::optional<IoError> error;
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
  GzipSink(UniqueFd fd, unsigned threads) : fd_(std::move(fd)), blocks_(2 * threads + 1) {
    blocks_[0].input.reserve(kBlockSize);
    // Workers never take the signals that remove an in-place fix's temporary file.
    SignalsBlocked blocked;
    try {
      for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
    } catch (...) {
      stop();
      throw;
    }
  }

  ~GzipSink() override { stop(); }

  std::expected<void, IoError> write(std::string_view bytes) override {
    while (!bytes.empty()) {
      Block& block = blocks_[current_];
      const std::size_t room = kBlockSize - block.input.size();
      const std::size_t take = std::min(room, bytes.size());
      block.input.append(bytes.data(), take);
      bytes.remove_prefix(take);
      if (block.input.size() == kBlockSize) {
        submit(block);
        current_ = (current_ + 1) % blocks_.size();
        if (auto ready = reuse(blocks_[current_]); !ready) return ready;
      }
    }
    return {};
  }

  std::expected<void, IoError> finish() override {
    Block& block = blocks_[current_];
    block.last = true;
    submit(block);
    // The oldest block still queued follows the current one in the ring.
    for (std::size_t i = 1; i <= blocks_.size(); ++i) {
      Block& next = blocks_[(current_ + i) % blocks_.size()];
      if (!next.queued) continue;
      if (auto written = write_out(next); !written) return written;
    }
    std::string trailer;
    append_le32(trailer, crc_);
    append_le32(trailer, size_);
    if (auto written = write_all(fd_.get(), trailer); !written) return written;
    if (::close(fd_.release()) != 0) return std::unexpected(os_error(errno));
    return {};
  }

 private:
  void submit(Block& block) {
    // The next block's dictionary: the last 32 KiB of the data so far.
    std::string_view data = block.input;
    if (data.size() >= kDictionarySize) {
      tail_.assign(data.substr(data.size() - kDictionarySize));
    } else {
      tail_ = block.dictionary + block.input;
      if (tail_.size() > kDictionarySize) tail_.erase(0, tail_.size() - kDictionarySize);
    }
    {
      std::lock_guard lock(mutex_);
      block.queued = true;
      block.done = false;
      queue_.push_back(&block);
    }
    work_ready_.notify_one();
  }

  // Makes `block` ready to be filled: its earlier content written out, the dictionary set.
  std::expected<void, IoError> reuse(Block& block) {
    if (block.queued) {
      if (auto written = write_out(block); !written) return written;
    }
    block.input.clear();
    block.input.reserve(kBlockSize);
    block.dictionary = tail_;
    block.last = false;
    return {};
  }

  std::expected<void, IoError> write_out(Block& block) {
    {
      std::unique_lock lock(mutex_);
      block_done_.wait(lock, [&] { return block.done; });
    }
    block.queued = false;
    if (block.error) return std::unexpected(*block.error);
    if (!header_written_) {
      header_written_ = true;
      const std::string_view header(reinterpret_cast<const char*>(kHeader.data()), kHeader.size());
      if (auto written = write_all(fd_.get(), header); !written) return written;
    }
    if (auto written = write_all(fd_.get(), block.output); !written) return written;
    crc_ = static_cast<std::uint32_t>(
        crc32_combine(crc_, block.crc, static_cast<z_off_t>(block.input.size())));
    size_ += static_cast<std::uint32_t>(block.input.size());  // modulo 2^32, as gzip stores it
    return {};
  }

  // Ends the workers; blocks still waiting for one are dropped.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      queue_.clear();
    }
    work_ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

  void work() {
    Deflater deflater;
    for (;;) {
      Block* block = nullptr;
      {
        std::unique_lock lock(mutex_);
        work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        block = queue_.front();
        queue_.pop_front();
      }
      std::optional<IoError> error;
      try {
        if (auto compressed = deflater.compress(*block); !compressed) error = compressed.error();
      } catch (const std::bad_alloc&) {
        error = IoError{"out of memory"};
      }
      {
        std::lock_guard lock(mutex_);
        block->error = std::move(error);
        block->done = true;
      }
      block_done_.notify_all();
    }
  }

  UniqueFd fd_;
  std::vector<Block> blocks_;  // a ring: filled in turn, written out in the same turn
  std::size_t current_ = 0;    // the block being filled
  std::string tail_;
  std::uint32_t crc_ = 0;
  std::uint32_t size_ = 0;
  bool header_written_ = false;

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable block_done_;
  std::deque<Block*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;  // joined by stop() before any member goes
};

}  // namespace

std::expected<std::unique_ptr<ByteSink>, IoError> make_gzip_sink(UniqueFd fd, unsigned threads) {
  return std::make_unique<GzipSink>(std::move(fd), std::max(1u, threads));
}

}  // namespace seqvet
