#include "input/gzip/background_stream.h"

#include <memory>
#include <optional>

#include "input/read_size.h"
#include "utils/ordered_work_queue.h"

namespace seqvet {
namespace {

constexpr std::size_t kBlocksAhead = 8;

// One read of the wrapped stream: its text, or the end, or the error that ends it.
struct Block {
  std::unique_ptr<char[]> data = std::make_unique<char[]>(kTextReadSize);
  std::size_t size = 0;  // 0: the stream ends here
  std::optional<IoError> error;
};

struct NoState {};

class BackgroundStream final : public LendingStream {
 public:
  explicit BackgroundStream(std::unique_ptr<ByteStream> inner) : inner_(std::move(inner)) {}

  // Makes the blocks and starts the helper; false when either fails (out of memory, or no
  // thread to be had), the stream then unusable but its inner stream untouched.
  bool start() {
    queue_ = Queue::create(1, kBlocksAhead, CallerRuns::OnlyWithoutWorkers,
                           [this](NoState&, Block& block, const StopFlag&) { produce(block); });
    return queue_ && queue_->workers() == 1;
  }

  std::unique_ptr<ByteStream> release_inner() {
    queue_.reset();
    return std::move(inner_);
  }

  std::expected<std::string_view, IoError> next_block() override {
    if (current_ != nullptr) {
      queue_->recycle(*current_);
      current_ = nullptr;
    }
    if (ended_) return ending();
    // Every free block goes to the helper: it reads ahead as far as they reach.
    while (Block* block = queue_->acquire()) queue_->submit(*block);
    const auto taken = queue_->take();
    Block& block = *taken.job;
    if (taken.outcome != JobOutcome::Done) {
      ended_ = true;
      error_ =
          IoError{taken.outcome == JobOutcome::OutOfMemory ? "out of memory" : "decoding failed"};
      return ending();
    }
    if (block.error || block.size == 0) {
      ended_ = true;
      error_ = block.error;
      return ending();
    }
    current_ = &block;
    return std::string_view(block.data.get(), block.size);
  }

 private:
  using Queue = OrderedWorkQueue<Block, NoState>;

  std::expected<std::string_view, IoError> ending() const {
    if (error_) return std::unexpected(*error_);
    return std::string_view();
  }

  // On the helper, one block after the other: the next read of the wrapped stream. Blocks asked
  // for after its end stay empty.
  void produce(Block& block) {
    block.size = 0;
    block.error.reset();
    if (inner_ended_) return;
    auto got = inner_->read(block.data.get(), kTextReadSize);
    if (!got) {
      block.error = got.error();
    } else {
      block.size = *got;
    }
    if (!got || *got == 0) inner_ended_ = true;
  }

  std::unique_ptr<ByteStream> inner_;
  bool inner_ended_ = false;  // the helper's
  // The reader's.
  Block* current_ = nullptr;
  bool ended_ = false;
  std::optional<IoError> error_;
  std::unique_ptr<Queue> queue_;  // first to go: its helper stops before the rest
};

}  // namespace

std::unique_ptr<ByteStream> make_background_stream(std::unique_ptr<ByteStream> inner) {
  auto stream = std::make_unique<BackgroundStream>(std::move(inner));
  if (!stream->start()) return stream->release_inner();  // read on the reader's thread instead
  return stream;
}

}  // namespace seqvet
