#include "input/gzip/parallel_gzip_stream.h"

#include <isa-l/igzip_lib.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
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

#include "input/gzip/deflate_block_start.h"
#include "input/gzip/gzip_decoder.h"
#include "input/gzip/gzip_header.h"
#include "input/gzip/resumed_stream.h"
#include "input/read_size.h"
#include "utils/little_endian.h"

namespace seqvet {
namespace {

constexpr std::size_t kWindowSize = 32 * 1024;  // the longest distance a DEFLATE copy reaches
// Text per piece the decoder from the start hands over.
constexpr std::size_t kPieceSize = 128 * 1024;
constexpr std::size_t kFeedSize = 256 * 1024;  // compressed bytes given to one decoder call
constexpr std::size_t kQueueLimit = 1 << 20;   // text waiting for the reader, warm in the cache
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
// A chunk decoded ahead whose text outgrows this is given up (a bomb of repeats, or a long run
// without a block boundary that starts on a byte): the decoder from the start decodes it.
constexpr std::size_t kMaxAheadText = 10 << 20;
// Texts of chunks decoded ahead that exist at once, pooled or in use (decoding, waiting, handed
// to the reader): with kMaxAheadText, what bounds the stream's memory whatever the input.
constexpr std::size_t kMaxChunkTexts = kMaxChunksAhead + 1;
// A supposed block start that fails to decode further than this into the chunk ends the search:
// a real block start that fails so late means damaged data, which the serial decoder reports.
constexpr std::uint64_t kStartTrialReach = 64 * 1024;
// The bytes a block header can take: enough to judge a candidate start.
constexpr std::size_t kHeaderReach = 320;

// Large buffers are mapped whole from the system and live on transparent huge pages where the
// system offers them: touching fresh memory then costs one fault per 2 MiB instead of one per
// 4 KiB, which matters for buffers of many MiB filled once or twice in the life of a stream. Freed,
// they go back to the system at once, not to an allocator's free lists: the stream's memory is
// what it holds.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t mapped_size(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

void* allocate_large(std::size_t bytes) {
  if (bytes < kHugePage) {
    void* memory = std::malloc(std::max<std::size_t>(bytes, 1));
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
  }
  const std::size_t rounded = mapped_size(bytes);
  void* memory =
      ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  ::madvise(memory, rounded, MADV_HUGEPAGE);  // a hint: fails harmlessly where unsupported
  return memory;
}

void free_large(void* memory, std::size_t bytes) {
  if (memory == nullptr) return;
  if (bytes < kHugePage) {
    std::free(memory);
  } else {
    ::munmap(memory, mapped_size(bytes));
  }
}

// Frees a buffer of allocate_large(bytes).
struct FreeLarge {
  std::size_t bytes = 0;
  void operator()(void* memory) const { free_large(memory, bytes); }
};

template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) {}  // NOLINT: allocators convert implicitly
  T* allocate(std::size_t n) { return static_cast<T*>(allocate_large(n * sizeof(T))); }
  void deallocate(T* memory, std::size_t n) { free_large(memory, n * sizeof(T)); }
  bool operator==(const LargeAllocator&) const = default;
};

template <typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

// Text decoded from one place of the stream, owned; lent to the reader whole.
struct Piece {
  std::unique_ptr<std::uint8_t[], FreeLarge> data;
  std::size_t size = 0;
  std::size_t capacity = 0;

  static Piece with_capacity(std::size_t capacity) {
    return Piece{std::unique_ptr<std::uint8_t[], FreeLarge>(
                     static_cast<std::uint8_t*>(allocate_large(capacity)), FreeLarge{capacity}),
                 0, capacity};
  }
  void grow(std::size_t capacity_wanted) {
    Piece bigger = with_capacity(capacity_wanted);
    std::memcpy(bigger.data.get(), data.get(), size);
    bigger.size = size;
    *this = std::move(bigger);
  }
};

// The compressed bytes of the file from some offset on, read as they are needed, kept in storage
// that outlives it (memory touched again costs nothing; fresh memory costs a fault per page).
class CompressedBytes {
 public:
  CompressedBytes(const InputFile& file, std::uint64_t file_size, std::uint64_t base,
                  LargeVector<std::uint8_t>& storage, const std::atomic<bool>* cancelled = nullptr)
      : file_(file), file_size_(file_size), base_(base), bytes_(storage), cancelled_(cancelled) {
    bytes_.clear();
  }

  std::uint64_t file_size() const { return file_size_; }
  std::uint64_t end() const { return base_ + bytes_.size(); }
  const std::uint8_t* at(std::uint64_t offset) const { return bytes_.data() + (offset - base_); }

  // Makes the bytes up to `wanted` (at most the end of the file) available. False when the file
  // cannot be read, or turns out shorter than it was.
  bool reach(std::uint64_t wanted) {
    wanted = std::min(wanted, file_size_);
    if (wanted <= end()) return true;
    // Read ahead in large steps: a search for block starts asks for one byte more at a time.
    wanted = std::min(std::max(wanted, end() + kFeedSize), file_size_);
    const std::size_t have = bytes_.size();
    const std::size_t more = static_cast<std::size_t>(wanted - end());
    bytes_.resize(have + more);
    auto got = file_.read_at(end() - more, reinterpret_cast<char*>(bytes_.data() + have), more);
    if (!got || *got != more) {
      bytes_.resize(have);
      return false;
    }
    return true;
  }

  // Forgets the bytes before `offset` (past the bytes read: all of them, and the next read
  // starts there).
  void drop_before(std::uint64_t offset) {
    if (offset <= base_) return;
    if (offset >= end()) {
      bytes_.clear();
      base_ = offset;
      return;
    }
    const std::size_t n = static_cast<std::size_t>(std::min(offset, end()) - base_);
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(n));
    base_ += n;
  }

  // The first offset in [from, to) where a block of the kind chunks start with may begin (the
  // end of the file ends the search); `to` when there is none.
  std::uint64_t next_block_start(std::uint64_t from, std::uint64_t to) {
    to = std::min(to, file_size_);
    for (std::uint64_t at = from; at < to;) {
      // A search may cross several MiB: a stop request is seen between its steps.
      if (cancelled_ != nullptr && cancelled_->load(std::memory_order_relaxed)) return to;
      if (!reach(std::min(at + kFeedSize, to) + kHeaderReach) || at >= end()) return to;
      const std::uint64_t stop = std::min(to, end());
      const std::uint8_t* p = this->at(at);
      for (; at < stop; ++at, ++p) {
        // Most bytes fail the first three bits (not last, dynamic codes) and the literal count.
        if ((*p & 0x7) != 0x4 || *p >= 0xF0) continue;
        const auto header = std::span<const std::uint8_t>(
            p, static_cast<std::size_t>(std::min<std::uint64_t>(kHeaderReach, end() - at)));
        if (may_start_dynamic_block(header)) return at;
      }
    }
    return to;
  }

  // Whether a block of the kind chunks start with may begin at `offset`.
  bool block_may_start_at(std::uint64_t offset) {
    return next_block_start(offset, offset + 1) == offset;
  }

 private:
  const InputFile& file_;
  std::uint64_t file_size_;
  std::uint64_t base_;
  LargeVector<std::uint8_t>& bytes_;
  const std::atomic<bool>* cancelled_;
};

// The 32 KiB windows that stand for the unknown text before a chunk decoded ahead. A byte copied
// from window position j comes out as kFirst[j] in one decoding and kSecond[j] in the other; the
// two always differ, and the pair gives j back. A byte that is the same in both was not copied
// from the window.
struct StandInWindows {
  std::array<std::uint8_t, kWindowSize> first;
  std::array<std::uint8_t, kWindowSize> second;
  StandInWindows() {
    for (std::size_t j = 0; j < kWindowSize; ++j) {
      first[j] = static_cast<std::uint8_t>(j);
      second[j] = static_cast<std::uint8_t>((j & 0xFF) + 1 + (j >> 8));
    }
  }
  // The window position a pair of differing bytes stands for; nothing when no position gives it.
  static std::optional<std::uint16_t> position_of(std::uint8_t first, std::uint8_t second) {
    const auto high = static_cast<std::uint8_t>(second - first - 1);
    if (high >= kWindowSize / 256) return std::nullopt;
    return static_cast<std::uint16_t>(high * 256 + first);
  }
};

const StandInWindows& stand_in_windows() {
  static const StandInWindows windows;
  return windows;
}

// Bytes of a chunk decoded ahead that copy the unknown window: `length` bytes at `offset` of the
// chunk's text are the window's from `window_position` on (a copy, or a copy of a copy, runs on).
struct Marker {
  std::uint32_t offset;
  std::uint16_t window_position;
  std::uint16_t length;
};

enum class Outcome {
  Reached,    // the input up to the stop was decoded and its text delivered
  MemberEnd,  // the last block of the member ended first
  Failed,     // invalid data, input that ends inside the member, a read error, or a stop request
};

// ISA-L's inflate on raw DEFLATE data of the file, started at a block boundary on a byte.
class RawInflater {
 public:
  RawInflater() : state_(std::make_unique<inflate_state>()) {}

  void start(std::uint64_t offset, std::span<const std::uint8_t> window) {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_DEFLATE;
    if (!window.empty()) {
      isal_inflate_set_dict(state_.get(), const_cast<std::uint8_t*>(window.data()),
                            static_cast<std::uint32_t>(window.size()));
    }
    offset_ = offset;
  }

  // File offset of the first compressed byte not yet taken by the decoder.
  std::uint64_t offset() const { return offset_; }
  // Where the member's trailer starts, once decode_to() returned MemberEnd.
  std::uint64_t trailer_offset() const { return trailer_; }

  // Whether the data taken so far ends exactly at the end of a block, nothing of the next one
  // read: then offset() is where a block starts in the real stream.
  bool at_block_boundary() const {
    return (state_->block_state == ISAL_BLOCK_NEW_HDR || state_->block_state == ISAL_BLOCK_HDR) &&
           state_->read_in_length == 0 && state_->tmp_in_size == 0;
  }

  // Decodes the input up to file offset `stop`. `sink.space()` gives the room for text and
  // `sink.commit(n)` takes n bytes written there (false gives up).
  template <typename Sink>
  Outcome decode_to(std::uint64_t stop, CompressedBytes& input, Sink& sink,
                    const std::atomic<bool>& cancelled) {
    for (;;) {
      if (cancelled.load(std::memory_order_relaxed)) return Outcome::Failed;
      const std::uint64_t feed_end = std::min(stop, offset_ + kFeedSize);
      if (!input.reach(feed_end) || input.end() < feed_end) return Outcome::Failed;
      const auto feed = static_cast<std::uint32_t>(feed_end - offset_);
      state_->next_in = const_cast<std::uint8_t*>(input.at(offset_));
      state_->avail_in = feed;
      const std::span<std::uint8_t> room = sink.space();
      state_->next_out = room.data();
      state_->avail_out = static_cast<std::uint32_t>(room.size());
      const int ret = isal_inflate(state_.get());
      const std::uint32_t consumed = feed - state_->avail_in;
      const std::size_t produced = room.size() - state_->avail_out;
      offset_ += consumed;
      if (ret < 0 || ret == ISAL_NEED_DICT) return Outcome::Failed;
      if (!sink.commit(produced)) return Outcome::Failed;
      if (state_->block_state == ISAL_BLOCK_FINISH) {
        trailer_ = offset_ - static_cast<std::uint64_t>(state_->read_in_length / 8);
        return Outcome::MemberEnd;
      }
      const bool drained = state_->avail_out > 0;
      // The file ending before the member does is a failure, whatever the stop.
      if (offset_ == input.file_size() && drained) return Outcome::Failed;
      if (offset_ == stop && drained) return Outcome::Reached;
      // No progress with room to spare: the input ends inside the member.
      if (consumed == 0 && produced == 0) return Outcome::Failed;
    }
  }

 private:
  std::unique_ptr<inflate_state> state_;
  std::uint64_t offset_ = 0;
  std::uint64_t trailer_ = 0;
};

// Collects the text of a chunk decoded ahead in one growing piece.
class GrowingText {
 public:
  GrowingText(Piece storage, std::size_t initial) : piece_(std::move(storage)) {
    piece_.size = 0;
    if (piece_.capacity < initial) piece_ = Piece::with_capacity(initial);
  }
  std::span<std::uint8_t> space() {
    if (piece_.capacity - piece_.size < kFeedSize && piece_.capacity < kMaxAheadText) {
      piece_.grow(std::min(2 * piece_.capacity, kMaxAheadText));
    }
    return {piece_.data.get() + piece_.size, piece_.capacity - piece_.size};
  }
  // False once the text fills the largest buffer allowed: the chunk is given up.
  bool commit(std::size_t n) {
    piece_.size += n;
    return piece_.size < kMaxAheadText;
  }
  Piece& piece() { return piece_; }

 private:
  Piece piece_;
};

// Compares the second decoding of a chunk with the first as it comes, noting every byte copied
// from the window.
class MarkerFinder {
 public:
  MarkerFinder(const Piece& first, std::vector<std::uint8_t>& scratch, LargeVector<Marker>& markers)
      : first_(first), scratch_(scratch), markers_(markers) {
    scratch_.resize(kFeedSize * 4);
    markers_.clear();
  }
  std::span<std::uint8_t> space() { return scratch_; }
  bool commit(std::size_t n) {
    if (offset_ + n > first_.size) return false;
    const std::uint8_t* a = first_.data.get() + offset_;
    const std::uint8_t* b = scratch_.data();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t wa;
      std::uint64_t wb;
      std::memcpy(&wa, a + i, 8);
      std::memcpy(&wb, b + i, 8);
      // Most of the text does not come from the window: visit only the bytes that differ.
      for (std::uint64_t differ = wa ^ wb; differ != 0;) {
        const int byte = __builtin_ctzll(differ) / 8;
        if (!note(a[i + byte], b[i + byte], i + byte)) return false;
        differ &= ~(std::uint64_t{0xFF} << (8 * byte));
      }
    }
    for (; i < n; ++i) {
      if (a[i] != b[i] && !note(a[i], b[i], i)) return false;
    }
    offset_ += n;
    return true;
  }
  std::size_t compared() const { return offset_; }

 private:
  bool note(std::uint8_t first, std::uint8_t second, std::size_t at) {
    const auto position = StandInWindows::position_of(first, second);
    if (!position) return false;
    const auto offset = static_cast<std::uint32_t>(offset_ + at);
    if (!markers_.empty()) {
      Marker& last = markers_.back();
      if (last.offset + last.length == offset && last.window_position + last.length == *position &&
          last.length < 0xFFFF) {
        ++last.length;
        return true;
      }
    }
    markers_.push_back({offset, *position, 1});
    return true;
  }

  const Piece& first_;
  std::vector<std::uint8_t>& scratch_;
  std::size_t offset_ = 0;
  LargeVector<Marker>& markers_;
};

// Decodes from the inflater's position to the first byte-aligned block boundary at or after
// `limit` where a block of the kind chunks start with begins, or to the member's end.
template <typename Sink>
Outcome decode_to_boundary(RawInflater& inflater, std::uint64_t limit, std::uint64_t give_up,
                           CompressedBytes& input, Sink& sink, const std::atomic<bool>& cancelled) {
  Outcome outcome = inflater.decode_to(limit, input, sink, cancelled);
  std::uint64_t at = limit;
  for (;;) {
    if (outcome != Outcome::Reached) return outcome;
    if (inflater.at_block_boundary() && input.block_may_start_at(at)) return Outcome::Reached;
    const std::uint64_t last = std::min(give_up, input.file_size());
    at = input.next_block_start(at + 1, last);
    if (at >= last) return Outcome::Failed;
    outcome = inflater.decode_to(at, input, sink, cancelled);
  }
}

// The buffer a chunk decoded ahead starts with: room for text 4 times its compressed size.
std::size_t chunk_text_size(std::size_t chunk_size) {
  return std::max(4 * chunk_size, 4 * kFeedSize);
}

// A chunk decoded ahead, from `start` (a block start found by search) to `end` (the first block
// boundary at or after the next chunk's nominal start) or the member's end.
struct AheadChunk {
  enum class State { Decoding, Ready, Failed };
  State state = State::Decoding;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool member_end = false;
  Piece text;  // decoded with the first stand-in window
  LargeVector<Marker> markers;
};

// What one thread needs to decode chunks ahead, kept from one chunk to the next.
struct AheadScratch {
  // Where the last chunk ended: the first block start at or after the next chunk's nominal
  // start, which is where that chunk starts when the same thread decodes it.
  std::uint64_t last_limit = 0;
  std::uint64_t last_end = 0;
  LargeVector<std::uint8_t> compressed;
  std::vector<std::uint8_t> compare;
  RawInflater first;
  RawInflater second;
};

// Decodes chunk [nominal_start, limit) without the text before it, into `text_storage` and
// `markers` (storage to reuse); nothing when no start is found or the two decodings disagree, the
// text's buffer then left in `text_storage`.
std::optional<AheadChunk> decode_ahead(const InputFile& file, std::uint64_t file_size,
                                       std::uint64_t nominal_start, std::uint64_t limit,
                                       std::size_t chunk_size, AheadScratch& scratch,
                                       Piece& text_storage, LargeVector<Marker> markers,
                                       const std::atomic<bool>& cancelled) {
  const StandInWindows& windows = stand_in_windows();
  CompressedBytes input(file, file_size, nominal_start, scratch.compressed, &cancelled);
  const std::uint64_t give_up = limit + 4 * static_cast<std::uint64_t>(chunk_size);
  const std::uint64_t first_start =
      scratch.last_limit == nominal_start && scratch.last_end >= nominal_start
          ? scratch.last_end
          : input.next_block_start(nominal_start, limit);
  for (std::uint64_t start = first_start; start < limit;
       start = input.next_block_start(start + 1, limit)) {
    if (cancelled.load(std::memory_order_relaxed)) return std::nullopt;
    RawInflater& first = scratch.first;
    first.start(start, windows.first);
    GrowingText text(std::move(text_storage), chunk_text_size(chunk_size));
    const Outcome outcome = decode_to_boundary(first, limit, give_up, input, text, cancelled);
    text_storage = std::move(text.piece());
    if (outcome == Outcome::Failed) {
      if (first.offset() - start < kStartTrialReach) continue;
      return std::nullopt;
    }
    AheadChunk chunk;
    chunk.start = start;
    chunk.member_end = outcome == Outcome::MemberEnd;
    chunk.end = chunk.member_end ? first.trailer_offset() : first.offset();
    scratch.last_limit = chunk.member_end ? 0 : limit;
    scratch.last_end = chunk.end;
    chunk.text = std::move(text_storage);

    RawInflater& second = scratch.second;
    second.start(start, windows.second);
    MarkerFinder finder(chunk.text, scratch.compare, markers);
    const Outcome again =
        second.decode_to(chunk.member_end ? file_size : chunk.end, input, finder, cancelled);
    const bool same = chunk.member_end
                          ? again == Outcome::MemberEnd && second.trailer_offset() == chunk.end
                          : again == Outcome::Reached && second.at_block_boundary();
    if (!same || finder.compared() != chunk.text.size) {
      text_storage = std::move(chunk.text);
      return std::nullopt;
    }
    chunk.markers = std::move(markers);
    chunk.state = AheadChunk::State::Ready;
    return chunk;
  }
  return std::nullopt;
}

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
                     const ParallelGzipTuning& tuning)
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
      const Outcome outcome = inflater.decode_to(stop, input, text, cancelled_);
      file_.count_consumed(inflater.offset() - chunk_start);
      if (outcome == Outcome::Failed) {
        if (!cancelled_.load()) finish_serially();
        return;
      }
      if (outcome == Outcome::MemberEnd) {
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
        if (it->second.state == AheadChunk::State::Ready && it->second.start == stop &&
            inflater.at_block_boundary() && total_ + text.size() >= kWindowSize) {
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
      for (const Marker& marker : taken->markers) {
        std::memcpy(taken->text.data.get() + marker.offset, window_.data() + marker.window_position,
                    marker.length);
      }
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
      inflater.start(taken->end, window_);
    }
  }

  // The runner's text: written into pieces that go to the reader when full.
  class RunnerText {
   public:
    explicit RunnerText(ParallelGzipStream& stream) : stream_(stream) {}
    std::span<std::uint8_t> space() {
      if (!piece_.data) piece_ = stream_.take_free_piece();
      if (piece_.size == piece_.capacity) {
        hand_over();
        piece_ = stream_.take_free_piece();
      }
      return {piece_.data.get() + piece_.size, piece_.capacity - piece_.size};
    }
    bool commit(std::size_t n) {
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
    if (!got || *got != 8 || little_endian_32(trailer.data()) != crc_ ||
        little_endian_32(trailer.data() + 4) != static_cast<std::uint32_t>(total_)) {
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
      const auto serial = resume_after(
          std::make_unique<GzipDecoder>(std::make_unique<Borrowed>(file_)), {pushed_, crc_});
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
    if (checked) {
      crc_ = text_crc(crc_, piece.data.get(), piece.size);
      total_ += piece.size;
      slide_window(piece);
    }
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

  void slide_window(const Piece& piece) {
    if (piece.size >= kWindowSize) {
      std::memcpy(window_.data(), piece.data.get() + piece.size - kWindowSize, kWindowSize);
    } else {
      std::memmove(window_.data(), window_.data() + piece.size, kWindowSize - piece.size);
      std::memcpy(window_.data() + kWindowSize - piece.size, piece.data.get(), piece.size);
    }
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
      chunk = decode_ahead(file_, file_size_, nominal_start(index),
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
  std::uint32_t crc_ = 0;
  std::uint64_t total_ = 0;
  std::uint64_t pushed_ = 0;  // text given to the reader, whatever decoded it
  std::array<std::uint8_t, kWindowSize> window_{};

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

std::unique_ptr<ByteStream> make_parallel_gzip_stream(InputFile file, unsigned helpers,
                                                      const ParallelGzipTuning& tuning) {
  const auto size = file.regular_size();
  const auto deflate_start = size ? deflate_start_of(file) : std::nullopt;
  if (!deflate_start || helpers == 0) {
    return std::make_unique<GzipDecoder>(std::make_unique<InputFile>(std::move(file)));
  }
  auto stream =
      std::make_unique<ParallelGzipStream>(std::move(file), *size, *deflate_start, tuning);
  stream->start(helpers);
  return stream;
}

}  // namespace seqvet
