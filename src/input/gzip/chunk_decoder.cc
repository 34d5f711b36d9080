#include "input/gzip/chunk_decoder.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "input/gzip/deflate_block_start.h"

namespace seqvet {
namespace {

constexpr std::size_t kFeedSize = 256 * 1024;  // compressed bytes given to one decoder call
// A chunk decoded ahead whose text outgrows this is given up (a bomb of repeats, or a long run
// without a block boundary that starts on a byte): the decoder from the start decodes it.
constexpr std::size_t kMaxAheadText = 10 << 20;
// A supposed block start that fails to decode further than this into the chunk ends the search:
// a real block start that fails so late means damaged data, which the serial decoder reports.
constexpr std::uint64_t kStartTrialReach = 64 * 1024;
// The bytes a block header can take: enough to judge a candidate start.
constexpr std::size_t kHeaderReach = 320;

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

// Collects the text of a chunk decoded ahead in one growing piece.
class GrowingText final : public TextSink {
 public:
  GrowingText(Piece storage, std::size_t initial) : piece_(std::move(storage)) {
    piece_.size = 0;
    if (piece_.capacity < initial) piece_ = Piece::with_capacity(initial);
  }
  std::span<std::uint8_t> space() override {
    if (piece_.capacity - piece_.size < kFeedSize && piece_.capacity < kMaxAheadText) {
      piece_.grow(std::min(2 * piece_.capacity, kMaxAheadText));
    }
    return {piece_.data.get() + piece_.size, piece_.capacity - piece_.size};
  }
  // False once the text fills the largest buffer allowed: the chunk is given up.
  bool commit(std::size_t n) override {
    piece_.size += n;
    return piece_.size < kMaxAheadText;
  }
  Piece& piece() { return piece_; }

 private:
  Piece piece_;
};

// Compares the second decoding of a chunk with the first as it comes, noting every byte copied
// from the window.
class MarkerFinder final : public TextSink {
 public:
  MarkerFinder(const Piece& first, std::vector<std::uint8_t>& scratch, LargeVector<Marker>& markers)
      : first_(first), scratch_(scratch), markers_(markers) {
    scratch_.resize(kFeedSize * 4);
    markers_.clear();
  }
  std::span<std::uint8_t> space() override { return scratch_; }
  bool commit(std::size_t n) override {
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
DecodeOutcome decode_to_boundary(RawInflater& inflater, std::uint64_t limit, std::uint64_t give_up,
                                 CompressedBytes& input, TextSink& sink,
                                 const std::atomic<bool>& cancelled) {
  DecodeOutcome outcome = inflater.decode_to(limit, input, sink, cancelled);
  std::uint64_t at = limit;
  for (;;) {
    if (outcome != DecodeOutcome::Reached) return outcome;
    if (inflater.at_block_boundary() && input.block_may_start_at(at)) return DecodeOutcome::Reached;
    const std::uint64_t last = std::min(give_up, input.file_size());
    at = input.next_block_start(at + 1, last);
    if (at >= last) return DecodeOutcome::Failed;
    outcome = inflater.decode_to(at, input, sink, cancelled);
  }
}

}  // namespace

bool CompressedBytes::reach(std::uint64_t wanted) {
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

void CompressedBytes::drop_before(std::uint64_t offset) {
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

std::uint64_t CompressedBytes::next_block_start(std::uint64_t from, std::uint64_t to) {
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

RawInflater::RawInflater() : state_(std::make_unique<inflate_state>()) {}

RawInflater::~RawInflater() = default;

void RawInflater::start(std::uint64_t offset, std::span<const std::uint8_t> window) {
  isal_inflate_init(state_.get());
  state_->crc_flag = ISAL_DEFLATE;
  if (!window.empty()) {
    isal_inflate_set_dict(state_.get(), const_cast<std::uint8_t*>(window.data()),
                          static_cast<std::uint32_t>(window.size()));
  }
  offset_ = offset;
}

bool RawInflater::at_block_boundary() const {
  return (state_->block_state == ISAL_BLOCK_NEW_HDR || state_->block_state == ISAL_BLOCK_HDR) &&
         state_->read_in_length == 0 && state_->tmp_in_size == 0;
}

DecodeOutcome RawInflater::decode_to(std::uint64_t stop, CompressedBytes& input, TextSink& sink,
                                     const std::atomic<bool>& cancelled) {
  for (;;) {
    if (cancelled.load(std::memory_order_relaxed)) return DecodeOutcome::Failed;
    const std::uint64_t feed_end = std::min(stop, offset_ + kFeedSize);
    if (!input.reach(feed_end) || input.end() < feed_end) return DecodeOutcome::Failed;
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
    if (ret < 0 || ret == ISAL_NEED_DICT) return DecodeOutcome::Failed;
    if (!sink.commit(produced)) return DecodeOutcome::Failed;
    if (state_->block_state == ISAL_BLOCK_FINISH) {
      trailer_ = offset_ - static_cast<std::uint64_t>(state_->read_in_length / 8);
      return DecodeOutcome::MemberEnd;
    }
    const bool drained = state_->avail_out > 0;
    // The file ending before the member does is a failure, whatever the stop.
    if (offset_ == input.file_size() && drained) return DecodeOutcome::Failed;
    if (offset_ == stop && drained) return DecodeOutcome::Reached;
    // No progress with room to spare: the input ends inside the member.
    if (consumed == 0 && produced == 0) return DecodeOutcome::Failed;
  }
}

std::size_t chunk_text_size(std::size_t chunk_size) {
  return std::max(4 * chunk_size, 4 * kFeedSize);
}

std::optional<AheadChunk> decode_chunk_ahead(const InputFile& file, std::uint64_t file_size,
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
    const DecodeOutcome outcome = decode_to_boundary(first, limit, give_up, input, text, cancelled);
    text_storage = std::move(text.piece());
    if (outcome == DecodeOutcome::Failed) {
      if (first.offset() - start < kStartTrialReach) continue;
      return std::nullopt;
    }
    AheadChunk chunk;
    chunk.start = start;
    chunk.member_end = outcome == DecodeOutcome::MemberEnd;
    chunk.end = chunk.member_end ? first.trailer_offset() : first.offset();
    scratch.last_limit = chunk.member_end ? 0 : limit;
    scratch.last_end = chunk.end;
    chunk.text = std::move(text_storage);

    RawInflater& second = scratch.second;
    second.start(start, windows.second);
    MarkerFinder finder(chunk.text, scratch.compare, markers);
    const DecodeOutcome again =
        second.decode_to(chunk.member_end ? file_size : chunk.end, input, finder, cancelled);
    const bool same =
        chunk.member_end ? again == DecodeOutcome::MemberEnd && second.trailer_offset() == chunk.end
                         : again == DecodeOutcome::Reached && second.at_block_boundary();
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

void fill_in_window(AheadChunk& chunk, std::span<const std::uint8_t, kWindowSize> window) {
  for (const Marker& marker : chunk.markers) {
    std::memcpy(chunk.text.data.get() + marker.offset, window.data() + marker.window_position,
                marker.length);
  }
}

}  // namespace seqvet
