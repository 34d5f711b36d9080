#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "input/gzip/large_buffer.h"
#include "input/input_file.h"

struct inflate_state;  // ISA-L's

namespace seqvet {

// Decoding one gzip member on several threads, and its words:
// - the runner: the decoder from the member's start. It knows the text before every byte it
//   decodes, so its text is the member's.
// - a chunk: a stretch of the member's compressed data. Its nominal start is a multiple of the
//   chunk size; decoded ahead, it starts at the first block found by search at or after that
//   offset (a block with its own codes, starting on a byte) and ends at the first such block
//   boundary at or after the next chunk's nominal start, or at the member's end.
// - a stand-in window: 32 KiB put where the unknown text before a chunk decoded ahead would be.
//   The chunk is decoded twice, with two different stand-in windows; a byte that differs between
//   the two decodings was copied from the window, and the pair of values tells from which position
//   (a marker). Once the runner reaches the chunk's start, the markers are filled in from the
//   real window.
// Everything here runs on the thread that calls it; the threads are the stream's.

// The longest distance a DEFLATE copy reaches.
inline constexpr std::size_t kWindowSize = 32 * 1024;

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
  bool reach(std::uint64_t wanted);

  // Forgets the bytes before `offset` (past the bytes read: all of them, and the next read
  // starts there).
  void drop_before(std::uint64_t offset);

  // The first offset in [from, to) where a block of the kind chunks start with may begin (the
  // end of the file ends the search); `to` when there is none. A search may cross several MiB:
  // a stop request is seen between its steps.
  std::uint64_t next_block_start(std::uint64_t from, std::uint64_t to);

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

enum class DecodeOutcome {
  Reached,    // the input up to the stop was decoded and its text delivered
  MemberEnd,  // the last block of the member ended first
  Failed,     // invalid data, input that ends inside the member, a read error, or a stop request
};

// Where a decoder writes its text: space() gives the room, commit(n) takes n bytes written there
// (false gives up).
class TextSink {
 public:
  virtual std::span<std::uint8_t> space() = 0;
  virtual bool commit(std::size_t n) = 0;

 protected:
  ~TextSink() = default;
};

// ISA-L's inflate on raw DEFLATE data of the file, started at a block boundary on a byte.
class RawInflater {
 public:
  RawInflater();
  ~RawInflater();
  RawInflater(const RawInflater&) = delete;
  RawInflater& operator=(const RawInflater&) = delete;

  // Starts at file offset `offset` with `window` (empty: none) as the text before.
  void start(std::uint64_t offset, std::span<const std::uint8_t> window);

  // File offset of the first compressed byte not yet taken by the decoder.
  std::uint64_t offset() const { return offset_; }
  // Where the member's trailer starts, once decode_to() returned MemberEnd.
  std::uint64_t trailer_offset() const { return trailer_; }

  // Whether the data taken so far ends exactly at the end of a block, nothing of the next one
  // read: then offset() is where a block starts in the real stream.
  bool at_block_boundary() const;

  // Decodes the input up to file offset `stop` into `sink`.
  DecodeOutcome decode_to(std::uint64_t stop, CompressedBytes& input, TextSink& sink,
                          const std::atomic<bool>& cancelled);

 private:
  std::unique_ptr<inflate_state> state_;
  std::uint64_t offset_ = 0;
  std::uint64_t trailer_ = 0;
};

// Bytes of a chunk decoded ahead that copy the unknown window: `length` bytes at `offset` of the
// chunk's text are the window's from `window_position` on (a copy, or a copy of a copy, runs on).
struct Marker {
  std::uint32_t offset;
  std::uint16_t window_position;
  std::uint16_t length;
};

// A chunk decoded ahead, from `start` to `end` (see above) or the member's end.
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

// The buffer a chunk decoded ahead starts with: room for text 4 times its compressed size.
std::size_t chunk_text_size(std::size_t chunk_size);

// Decodes chunk [nominal_start, limit) without the text before it, into `text_storage` and
// `markers` (storage to reuse); nothing when no start is found or the two decodings disagree, the
// text's buffer then left in `text_storage`. Throws std::bad_alloc when memory runs out.
std::optional<AheadChunk> decode_chunk_ahead(const InputFile& file, std::uint64_t file_size,
                                             std::uint64_t nominal_start, std::uint64_t limit,
                                             std::size_t chunk_size, AheadScratch& scratch,
                                             Piece& text_storage, LargeVector<Marker> markers,
                                             const std::atomic<bool>& cancelled);

// Fills the bytes of `chunk` copied from the unknown window in from `window`, the real 32 KiB of
// text before it.
void fill_in_window(AheadChunk& chunk, std::span<const std::uint8_t, kWindowSize> window);

}  // namespace seqvet
