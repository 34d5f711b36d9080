#include "input/gzip/background_stream.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "input/read_size.h"

namespace seqvet {
namespace {

constexpr std::size_t kBlocksAhead = 8;

struct Block {
  std::unique_ptr<char[]> data = std::make_unique<char[]>(kTextReadSize);
  std::size_t size = 0;
};

class BackgroundStream final : public LendingStream {
 public:
  explicit BackgroundStream(std::unique_ptr<ByteStream> inner) : inner_(std::move(inner)) {}

  // Allocates the blocks and starts the helper; false when either fails (out of memory, or no
  // thread to be had), the stream then unusable but its inner stream untouched.
  bool start() {
    try {
      for (std::size_t i = 0; i < kBlocksAhead; ++i) free_.push_back(std::make_unique<Block>());
      worker_ = std::thread([this] { produce(); });
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  std::unique_ptr<ByteStream> release_inner() { return std::move(inner_); }

  ~BackgroundStream() override {
    if (!worker_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    block_free_.notify_all();
    worker_.join();
  }

  std::expected<std::string_view, IoError> next_block() override {
    if (current_) recycle(std::move(current_));
    current_ = take();
    if (!current_) {
      if (error_) return std::unexpected(*error_);
      return std::string_view();
    }
    return std::string_view(current_->data.get(), current_->size);
  }

 private:
  void produce() {
    for (;;) {
      std::unique_ptr<Block> block;
      {
        std::unique_lock lock(mutex_);
        producer_waiting_ = true;
        block_free_.wait(lock, [&] { return stopping_ || !free_.empty(); });
        producer_waiting_ = false;
        if (stopping_) return;
        block = std::move(free_.back());
        free_.pop_back();
      }
      auto got = inner_->read(block->data.get(), kTextReadSize);
      std::lock_guard lock(mutex_);
      if (!got) {
        final_error_ = got.error();
        finished_ = true;
      } else if (*got == 0) {
        finished_ = true;
      } else {
        block->size = *got;
        ready_.push_back(std::move(block));
      }
      // Only a sleeping reader needs the system to wake it.
      if (reader_waiting_) block_ready_.notify_one();
      if (finished_) return;
    }
  }

  // The next decoded block, or null at the end of the stream (error_ set on a failure).
  std::unique_ptr<Block> take() {
    std::unique_lock lock(mutex_);
    reader_waiting_ = true;
    block_ready_.wait(lock, [&] { return !ready_.empty() || finished_; });
    reader_waiting_ = false;
    if (!ready_.empty()) {
      auto block = std::move(ready_.front());
      ready_.pop_front();
      return block;
    }
    error_ = final_error_;
    return nullptr;
  }

  void recycle(std::unique_ptr<Block> block) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(block));
    if (producer_waiting_) block_free_.notify_one();
  }

  std::unique_ptr<ByteStream> inner_;
  // Each side sleeps on its own condition; a side notifies only when the other sleeps, so a
  // hand-off between two running threads makes no system call.
  std::mutex mutex_;
  std::condition_variable block_ready_;  // the reader waits here
  std::condition_variable block_free_;   // the helper waits here
  std::deque<std::unique_ptr<Block>> ready_;
  std::vector<std::unique_ptr<Block>> free_;
  bool finished_ = false;
  bool stopping_ = false;
  bool reader_waiting_ = false;
  bool producer_waiting_ = false;
  std::optional<IoError> final_error_;
  // Reader side only.
  std::unique_ptr<Block> current_;
  std::optional<IoError> error_;
  std::thread worker_;
};

}  // namespace

std::unique_ptr<ByteStream> make_background_stream(std::unique_ptr<ByteStream> inner) {
  auto stream = std::make_unique<BackgroundStream>(std::move(inner));
  if (!stream->start()) return stream->release_inner();  // read on the reader's thread instead
  return stream;
}

}  // namespace seqvet
