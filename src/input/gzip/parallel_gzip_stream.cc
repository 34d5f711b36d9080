#include "input/gzip/parallel_gzip_stream.h"

#include <isa-l/igzip_lib.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "input/gzip/chunk_decoder.h"
#include "input/gzip/chunk_verifier.h"
#include "input/gzip/gzip_decoder.h"
#include "input/gzip/gzip_header.h"
#include "input/gzip/parallel_gzip_probe.h"
#include "input/gzip/resumed_stream.h"
#include "input/read_size.h"

namespace seqvet {
namespace {

// Text per piece the decoder from the start hands over.
constexpr std::size_t kPieceSize = 128 * 1024;
constexpr std::size_t kQueueLimit = 1 << 20;  // text waiting for the reader, warm in the cache
constexpr std::size_t kHeaderLookahead = 64 * 1024;
// Chunks are decoded ahead from `lead` chunks past the one the decoder from the start is in (so
// that it rarely arrives before they are done), a lead that grows each time it does, and at most
// a few chunks further.
constexpr std::size_t kFirstLead = 8;
constexpr std::size_t kMaxLead = 64;
constexpr std::size_t kChunksAheadWindow = 8;
// Chunks decoded ahead or being decoded at once: each holds its text (several MiB) until the
// decoder from the start takes it, and fresh memory costs the kernel time to clear.
constexpr std::size_t kMaxChunksAhead = 3;
// Texts of chunks decoded ahead that exist at once, pooled or in use (decoding, waiting, handed
// to the reader): with the largest text of a chunk, what bounds the stream's memory whatever the
// input.
constexpr std::size_t kMaxChunkTexts = kMaxChunksAhead + 1;

// The file itself, read forward for GzipDecoder without taking it.
class Borrowed final : public ByteStream {
 public:
  explicit Borrowed(InputFile& file) : file_(file) {}
  std::expected<std::size_t, IoError> read(char* out, std::size_t capacity) override {
    return file_.read(out, capacity);
  }

 private:
  InputFile& file_;
};

// Reads a file sequentially from an offset, for GzipDecoder; the bytes count as read.
class FileFrom final : public ByteStream {
 public:
  FileFrom(const InputFile& file, std::uint64_t offset) : file_(file), offset_(offset) {}
  std::expected<std::size_t, IoError> read(char* out, std::size_t capacity) override {
    auto got = file_.read_at(offset_, out, capacity);
    if (!got) return std::unexpected(got.error());
    offset_ += *got;
    file_.count_consumed(*got);
    return *got;
  }

 private:
  const InputFile& file_;
  std::uint64_t offset_;
};

class ParallelGzipStream final : public LendingStream {
 public:
  ParallelGzipStream(InputFile file, std::uint64_t file_size, std::uint64_t deflate_start,
                     const ParallelGzipProbe& tuning)
      : file_(std::move(file)),
        file_size_(file_size),
        deflate_start_(deflate_start),
        chunk_size_(tuning.chunk_size),
        chunk_count_((file_size + tuning.chunk_size - 1) / tuning.chunk_size),
        taken_ahead_(tuning.chunks_taken_ahead),
        wait_for_chunks_ahead_(tuning.wait_for_chunks_ahead) {}

  // Starts the threads; when not even the decoder from the start can have one, the file is
  // decoded serially on the reader's thread.
  void start(unsigned helpers) {
    try {
      runner_ = std::thread([this] { run(); });
    } catch (const std::exception&) {  // no thread, or no memory for one
      serial_ = std::make_unique<GzipDecoder>(std::make_unique<Borrowed>(file_));
      return;
    }
    // More helpers than chunks decoded at once would only hold memory.
    const unsigned ahead = std::min<unsigned>(helpers - 1, kMaxChunksAhead);
    try {
      ahead_threads_.reserve(ahead);
      for (unsigned i = 0; i < ahead; ++i)
        ahead_threads_.emplace_back([this] { decode_ahead_loop(); });
    } catch (const std::exception&) {
      // fewer helpers: the runner decodes what they leave
    }
  }

  ~ParallelGzipStream() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cancelled_.store(true);
    reader_cv_.notify_all();
    runner_cv_.notify_all();
    ahead_cv_.notify_all();
    if (runner_.joinable()) runner_.join();
    for (auto& thread : ahead_threads_) thread.join();
  }

  std::expected<std::string_view, IoError> next_block() override {
    if (serial_) return serial_next_block();
    if (current_.data) recycle(std::move(current_));
    current_ = Piece();
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!queue_.empty()) {
        current_ = std::move(queue_.front());
        queue_.pop_front();
        queued_bytes_ -= current_.size;
        if (runner_waiting_) runner_cv_.notify_one();
        return std::string_view(reinterpret_cast<const char*>(current_.data.get()), current_.size);
      }
      if (finished_) {
        if (error_) return std::unexpected(*error_);
        return std::string_view();
      }
      reader_waiting_ = true;
      decoding_sets_pace_ = true;
      reader_cv_.wait(lock);
      reader_waiting_ = false;
    }
  }

 private:
  // ---- The decoder from the start (the runner) ----

  void run() {
    try {
      run_in_parallel();
    } catch (const std::bad_alloc&) {
      finish_serially();
    }
  }

  // Returns when the file is done, one way or another.
  void run_in_parallel() {
    LargeVector<std::uint8_t> storage;
    CompressedBytes input(file_, file_size_, deflate_start_, storage, &cancelled_);
    RawInflater inflater;
    inflater.start(deflate_start_, {});
    RunnerText text(*this);
    for (;;) {
      input.drop_before(inflater.offset());
      const std::uint64_t chunk_start = inflater.offset();
      std::optional<std::size_t> target;
      std::uint64_t stop = std::min(file_size_, inflater.offset() + chunk_size_);
      {
        std::lock_guard lock(mutex_);
        runner_offset_ = inflater.offset();
        forget_chunks_passed(inflater.offset());
        if (!ahead_.empty()) {
          const auto& [index, chunk] = *ahead_.begin();
          const std::uint64_t at =
              chunk.state == AheadChunk::State::Ready ? chunk.start : nominal_start(index);
          if (at <= stop) {
            target = index;
            stop = at;
          }
        }
        if (ahead_waiting_ > 0) ahead_cv_.notify_all();
      }
      const DecodeOutcome outcome = inflater.decode_to(stop, input, text, cancelled_);
      file_.count_consumed(inflater.offset() - chunk_start);
      if (outcome == DecodeOutcome::Failed) {
        if (!cancelled_.load()) finish_serially();
        return;
      }
      if (outcome == DecodeOutcome::MemberEnd) {
        text.hand_over();
        finish_member(inflater.trailer_offset());
        return;
      }
      if (!target || inflater.offset() != stop) continue;
      std::optional<AheadChunk> taken;
      {
        std::unique_lock lock(mutex_);
        auto it = ahead_.find(*target);
        if (wait_for_chunks_ahead_ && it->second.state == AheadChunk::State::Decoding) {
          ++runner_waiting_for_chunk_;
          runner_cv_.wait(lock, [&] {
            const auto waited = ahead_.find(*target);
            return stopping_ || waited == ahead_.end() ||
                   waited->second.state != AheadChunk::State::Decoding;
          });
          --runner_waiting_for_chunk_;
          if (stopping_) return;
          it = ahead_.find(*target);
          if (it == ahead_.end()) continue;
          if (it->second.state == AheadChunk::State::Ready && it->second.start > stop) continue;
        }
        if (verifier_.accepts(it->second, stop, inflater.at_block_boundary(), text.size())) {
          taken = std::move(it->second);
          ahead_.erase(it);
        } else if (it->second.state != AheadChunk::State::Ready || it->second.start <= stop) {
          // Still being decoded, failed, or not a block start after all.
          keep_for_reuse(std::move(it->second));
          ahead_.erase(it);
        }
      }
      if (!taken) continue;
      text.hand_over();
      if (taken_ahead_ != nullptr) taken_ahead_->fetch_add(1, std::memory_order_relaxed);
      file_.count_consumed(taken->end - taken->start);
      verifier_.complete(*taken);
      {
        std::lock_guard lock(mutex_);
        if (markers_free_.size() < kChunksAheadWindow) {
          markers_free_.push_back(std::move(taken->markers));
        }
      }
      push(std::move(taken->text));
      if (taken->member_end) {
        finish_member(taken->end);
        return;
      }
      inflater.start(taken->end, verifier_.window());
    }
  }

  // The runner's text: written into pieces that go to the reader when full.
  class RunnerText final : public TextSink {
   public:
    explicit RunnerText(ParallelGzipStream& stream) : stream_(stream) {}
    std::span<std::uint8_t> space() override {
      if (!piece_.data) piece_ = stream_.take_free_piece();
      if (piece_.size == piece_.capacity) {
        hand_over();
        piece_ = stream_.take_free_piece();
      }
      return {piece_.data.get() + piece_.size, piece_.capacity - piece_.size};
    }
    bool commit(std::size_t n) override {
      piece_.size += n;
      return true;
    }
    std::size_t size() const { return piece_.size; }
    // Sends the text decoded so far to the reader.
    void hand_over() {
      if (piece_.size > 0) stream_.push(std::move(piece_));
      piece_ = Piece();
    }

   private:
    ParallelGzipStream& stream_;
    Piece piece_;
  };

  // Checks the trailer of the member whose text has all been pushed; goes on with the members
  // after it, or hands the whole file to the serial decoder when anything is amiss.
  void finish_member(std::uint64_t trailer_offset) {
    close_chunks_ahead();
    std::array<std::uint8_t, 8> trailer{};
    auto got = file_.read_at(trailer_offset, reinterpret_cast<char*>(trailer.data()), 8);
    if (!got || *got != 8 || !verifier_.trailer_matches(trailer)) {
      finish_serially();
      return;
    }
    file_.count_consumed(8);
    if (trailer_offset + 8 == file_size_) {
      finish({});
      return;
    }
    // More members follow: the serial decoder from there, as it would go on itself.
    GzipDecoder rest(std::make_unique<FileFrom>(file_, trailer_offset + 8), /*after_member=*/true);
    copy_out(rest);
  }

  // The one rule on doubt: the whole file goes to GzipDecoder from its start, whose text up to
  // what was already pushed is checked against it (a fault of the threaded decoding is a read
  // failure, never a clean report) and skipped. The decoder reads the file as it would on its
  // own (the bytes the line source looked at first, then the rest in order) and is asked for the
  // same amounts, so that on damaged data it meets the fault in the same call and delivers the
  // same bytes.
  void finish_serially() {
    close_chunks_ahead();
    try {
      const auto serial =
          resume_after(std::make_unique<GzipDecoder>(std::make_unique<Borrowed>(file_)),
                       {pushed_, verifier_.crc()});
      copy_out(*serial);
    } catch (const std::bad_alloc&) {
      finish(os_error(ENOMEM));
    }
  }

  // Pushes everything `decoder` delivers, then its end or error. The decoder is asked for as
  // much at a time as a line source asks.
  void copy_out(ByteStream& decoder) {
    static_assert(kPieceSize >= kTextReadSize);
    for (;;) {
      if (cancelled_.load()) return;
      Piece piece = take_free_piece();
      auto got = decoder.read(reinterpret_cast<char*>(piece.data.get()), kTextReadSize);
      if (!got) {
        finish(got.error());
        return;
      }
      if (*got == 0) {
        finish({});
        return;
      }
      piece.size = *got;
      push(std::move(piece), /*checked=*/false);
    }
  }

  Piece take_free_piece() {
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        Piece piece = std::move(free_.back());
        free_.pop_back();
        piece.size = 0;
        return piece;
      }
    }
    return Piece::with_capacity(kPieceSize);
  }

  // Gives text to the reader, waiting while too much is waiting already. Text of the member
  // decoded here goes into the checksum, the length and the window.
  void push(Piece piece, bool checked = true) {
    if (checked) verifier_.record({piece.data.get(), piece.size});
    std::unique_lock lock(mutex_);
    if (queued_bytes_ >= kQueueLimit) decoding_sets_pace_ = false;
    runner_waiting_ = true;
    runner_cv_.wait(lock, [&] { return stopping_ || queued_bytes_ < kQueueLimit; });
    runner_waiting_ = false;
    if (stopping_) return;
    const std::size_t size = piece.size;
    queue_.push_back(std::move(piece));
    queued_bytes_ += size;
    pushed_ += size;  // only once it is sure to reach the reader
    if (reader_waiting_) reader_cv_.notify_one();
  }

  void finish(std::optional<IoError> error) {
    std::lock_guard lock(mutex_);
    finished_ = true;
    error_ = std::move(error);
    reader_cv_.notify_one();
  }

  // ---- Chunks decoded ahead ----

  std::uint64_t nominal_start(std::size_t index) const {
    return static_cast<std::uint64_t>(index) * chunk_size_;
  }

  // Drops the chunks the runner has gone past (under the lock).
  void forget_chunks_passed(std::uint64_t offset) {
    for (auto it = ahead_.begin(); it != ahead_.end();) {
      const AheadChunk& chunk = it->second;
      const bool passed =
          chunk.state == AheadChunk::State::Ready
              ? chunk.start < offset
              : chunk.state == AheadChunk::State::Failed || nominal_start(it->first) < offset;
      if (passed) keep_for_reuse(std::move(it->second));
      it = passed ? ahead_.erase(it) : std::next(it);
    }
  }

  void close_chunks_ahead() {
    std::lock_guard lock(mutex_);
    ahead_closed_ = true;
    ahead_.clear();
    ahead_cv_.notify_all();
  }

  // The next chunk worth decoding ahead, marked as being decoded (under the lock).
  std::optional<std::size_t> pick_chunk_ahead() {
    // When the linting, not the decoding, sets the pace (the decoder from the start last waited
    // for the reader rather than the other way round), decoding ahead would only take memory
    // and cache from it.
    if (ahead_closed_ || stopping_ || (!decoding_sets_pace_ && !wait_for_chunks_ahead_)) {
      return std::nullopt;
    }
    const std::size_t runner_chunk = static_cast<std::size_t>(runner_offset_ / chunk_size_);
    const std::size_t index = std::max(next_ahead_, runner_chunk + lead_);
    if (index >= chunk_count_ || index > runner_chunk + lead_ + kChunksAheadWindow ||
        ahead_.size() >= kMaxChunksAhead ||
        (chunk_texts_free_.empty() && chunk_texts_ >= kMaxChunkTexts)) {
      return std::nullopt;
    }
    next_ahead_ = index + 1;
    ahead_[index] = AheadChunk();
    return index;
  }

  void decode_chunk_ahead(std::size_t index, AheadScratch& scratch) {
    Piece text;
    LargeVector<Marker> markers;
    {
      std::lock_guard lock(mutex_);
      if (!chunk_texts_free_.empty()) {
        text = std::move(chunk_texts_free_.back());
        chunk_texts_free_.pop_back();
      } else {
        ++chunk_texts_;  // made by the decoding
      }
      if (!markers_free_.empty()) {
        markers = std::move(markers_free_.back());
        markers_free_.pop_back();
      }
    }
    std::optional<AheadChunk> chunk;
    try {
      chunk =
          seqvet::decode_chunk_ahead(file_, file_size_, nominal_start(index),
                                     std::min<std::uint64_t>(nominal_start(index + 1), file_size_),
                                     chunk_size_, scratch, text, std::move(markers), cancelled_);
    } catch (const std::bad_alloc&) {
      chunk.reset();
    }
    std::lock_guard lock(mutex_);
    if (!chunk) release_chunk_text(std::move(text));
    auto it = ahead_.find(index);
    if (it == ahead_.end()) {  // the runner went past it meanwhile
      // Start further ahead: this machine decodes ahead slower than it was given time for.
      lead_ = std::min(lead_ + 2, kMaxLead);
      if (chunk) keep_for_reuse(std::move(*chunk));
      return;
    }
    if (chunk) {
      it->second = std::move(*chunk);
    } else {
      it->second.state = AheadChunk::State::Failed;
    }
    if (runner_waiting_for_chunk_ > 0) runner_cv_.notify_one();
  }

  // Keeps the buffers of a chunk for the next one (under the lock). A chunk still being decoded
  // has none yet: its thread owns them.
  void keep_for_reuse(AheadChunk chunk) {
    if (chunk.state == AheadChunk::State::Ready) release_chunk_text(std::move(chunk.text));
    if (markers_free_.size() < kChunksAheadWindow)
      markers_free_.push_back(std::move(chunk.markers));
  }

  // Pools the text buffer of a chunk when it is of the size a chunk starts with, else frees it
  // (under the lock). Every buffer counted in chunk_texts_ ends here once, even one lost to a
  // failed allocation (empty).
  void release_chunk_text(Piece text) {
    if (text.data && text.capacity <= initial_chunk_text() &&
        chunk_texts_free_.size() < kMaxChunkTexts) {
      chunk_texts_free_.push_back(std::move(text));
      return;
    }
    --chunk_texts_;
  }

  std::size_t initial_chunk_text() const { return chunk_text_size(chunk_size_); }

  void decode_ahead_loop() {
    // Decoding ahead yields to the decoder from the start and the reader. The lowest ordinary
    // priority, not SCHED_IDLE: a helper that holds the shared lock must still get a turn under
    // outside load, or the reader waiting for the lock would wait on it.
    if (!wait_for_chunks_ahead_) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
    AheadScratch scratch;
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stopping_ || ahead_closed_) return;
      if (const auto chunk = pick_chunk_ahead()) {
        lock.unlock();
        decode_chunk_ahead(*chunk, scratch);
        lock.lock();
        continue;
      }
      ++ahead_waiting_;
      ahead_cv_.wait(lock);
      --ahead_waiting_;
    }
  }

  std::expected<std::string_view, IoError> serial_next_block() {
    if (!current_.data) current_ = Piece::with_capacity(kPieceSize);
    auto got = serial_->read(reinterpret_cast<char*>(current_.data.get()), current_.capacity);
    if (!got) return std::unexpected(got.error());
    return std::string_view(reinterpret_cast<const char*>(current_.data.get()), *got);
  }

  void recycle(Piece piece) {
    std::lock_guard lock(mutex_);
    if (piece.capacity == kPieceSize) {
      if (free_.size() < kQueueLimit / kPieceSize + 4) free_.push_back(std::move(piece));
    } else {
      release_chunk_text(std::move(piece));  // a chunk's text
    }
  }

  InputFile file_;
  const std::uint64_t file_size_;
  const std::uint64_t deflate_start_;
  const std::size_t chunk_size_;
  const std::size_t chunk_count_;
  std::atomic<std::uint64_t>* const taken_ahead_;
  const bool wait_for_chunks_ahead_;

  // Runner only: the member's text so far.
  ChunkVerifier verifier_;
  std::uint64_t pushed_ = 0;  // text given to the reader, whatever decoded it

  // Shared, under mutex_; each kind of thread sleeps on a condition of its own and is woken only
  // when it sleeps.
  std::mutex mutex_;
  std::condition_variable reader_cv_;  // the reader waits for text
  std::condition_variable runner_cv_;  // the runner waits for room, or for a chunk (tests)
  std::condition_variable ahead_cv_;   // helpers wait for a chunk to decode ahead
  std::deque<Piece> queue_;
  std::size_t queued_bytes_ = 0;
  std::vector<Piece> free_;              // the runner's pieces, for reuse
  std::vector<Piece> chunk_texts_free_;  // texts of chunks decoded ahead, for reuse
  std::size_t chunk_texts_ = 0;          // texts of chunks that exist, those pooled included
  std::vector<LargeVector<Marker>> markers_free_;
  bool finished_ = false;
  std::optional<IoError> error_;
  bool stopping_ = false;
  bool reader_waiting_ = false;
  bool runner_waiting_ = false;
  bool decoding_sets_pace_ = false;  // the reader waited for text since the runner last waited
  int ahead_waiting_ = 0;
  int runner_waiting_for_chunk_ = 0;
  std::map<std::size_t, AheadChunk> ahead_;
  std::size_t next_ahead_ = 1;
  std::size_t lead_ = kFirstLead;
  bool ahead_closed_ = false;
  std::uint64_t runner_offset_ = 0;
  std::atomic<bool> cancelled_{false};

  // Reader only.
  Piece current_;
  // Set when no thread could be started: the file is decoded serially on the reader's thread.
  std::unique_ptr<GzipDecoder> serial_;

  std::thread runner_;
  std::vector<std::thread> ahead_threads_;
};

// Where the DEFLATE data of the file's first member starts; nothing when its header cannot be
// read whole from the first bytes (the serial decoder then reports what is wrong).
std::optional<std::uint64_t> deflate_start_of(const InputFile& file) {
  std::vector<std::uint8_t> head(kHeaderLookahead);
  auto got = file.read_at(0, reinterpret_cast<char*>(head.data()), head.size());
  if (!got) return std::nullopt;
  head.resize(*got);
  if (scan_gzip_header(std::string_view(reinterpret_cast<const char*>(head.data()), head.size())) !=
      GzipHeaderScan::Complete) {
    return std::nullopt;
  }
  auto state = std::make_unique<inflate_state>();
  isal_inflate_init(state.get());
  state->next_in = head.data();
  state->avail_in = static_cast<std::uint32_t>(head.size());
  isal_gzip_header fields;
  isal_gzip_header_init(&fields);
  if (isal_read_gzip_header(state.get(), &fields) != ISAL_DECOMP_OK) return std::nullopt;
  return static_cast<std::uint64_t>(state->next_in - head.data());
}

}  // namespace

bool suits_parallel_gzip(const InputFile& file, const ParallelGzipTuning& tuning) {
  const auto size = file.regular_size();
  return size && *size >= 3 * static_cast<std::uint64_t>(tuning.chunk_size);
}

std::unique_ptr<ByteStream> make_probed_parallel_gzip_stream(InputFile file, unsigned helpers,
                                                             const ParallelGzipProbe& probe) {
  const auto size = file.regular_size();
  const auto deflate_start = size ? deflate_start_of(file) : std::nullopt;
  if (!deflate_start || helpers == 0) {
    return std::make_unique<GzipDecoder>(std::make_unique<InputFile>(std::move(file)));
  }
  auto stream = std::make_unique<ParallelGzipStream>(std::move(file), *size, *deflate_start, probe);
  stream->start(helpers);
  return stream;
}

std::unique_ptr<ByteStream> make_parallel_gzip_stream(InputFile file, unsigned helpers,
                                                      const ParallelGzipTuning& tuning) {
  return make_probed_parallel_gzip_stream(std::move(file), helpers,
                                          {.chunk_size = tuning.chunk_size});
}

}  // namespace seqvet
