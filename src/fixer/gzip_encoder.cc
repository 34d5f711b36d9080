/*
 * Turns data handed over piece by piece into one gzip member, appended to the caller's strings.
 * After a successful create, compress may run any number of times, then finish once at the end.
 * Both go through deflate_into, which puts the header before the first deflate bytes, while the
 * checksum and length gathered by compress wait in State until finish writes them as the trailer.
 * A moved-from encoder has no State and must not be used.
 */
#include "fixer/gzip_encoder.h"

#include <fmt/format.h>
#include <zlib.h>

#include <array>
#include <climits>

namespace seqvet {
namespace {

constexpr int kLevel = 6;
constexpr int kRawDeflateWindowBits = -15;  // negative: no zlib wrapper, we write gzip's own
constexpr int kMemLevel = 8;
constexpr std::size_t kChunk = 16384;
constexpr std::array<unsigned char, 10> kHeader = {0x1F, 0x8B, 0x08, 0x00, 0x00,
                                                   0x00, 0x00, 0x00, 0x00, 0xFF};

IoError zlib_error(const z_stream& stream, int code) {
  return IoError{
      fmt::format("deflate failed: {}", stream.msg != nullptr ? stream.msg : zError(code))};
}

// Lowest byte first, whatever the host's byte order: 0x11223344 is appended as 44 33 22 11.
void append_le32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

// zlib's state points back at its z_stream, so the stream must not move: it lives on the heap.
struct GzipEncoder::State {
  z_stream stream{};
  bool initialised = false;
  bool header_written = false;
  std::uint32_t crc = 0;
  std::uint32_t size = 0;  // uncompressed size modulo 2^32, as the trailer stores it

  ~State() {
    if (initialised) deflateEnd(&stream);
  }
};

GzipEncoder::GzipEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
GzipEncoder::GzipEncoder(GzipEncoder&&) noexcept = default;
GzipEncoder& GzipEncoder::operator=(GzipEncoder&&) noexcept = default;
GzipEncoder::~GzipEncoder() = default;

std::expected<GzipEncoder, IoError> GzipEncoder::create() {
  auto state = std::make_unique<State>();
  const int code = deflateInit2(&state->stream, kLevel, Z_DEFLATED, kRawDeflateWindowBits,
                                kMemLevel, Z_DEFAULT_STRATEGY);
  if (code != Z_OK) return std::unexpected(zlib_error(state->stream, code));
  // Set only after success, so that the destructor never ends a stream zlib did not set up.
  state->initialised = true;
  state->crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  return GzipEncoder(std::move(state));
}

std::expected<void, IoError> GzipEncoder::deflate_into(std::string_view data, int flush,
                                                       std::string& out) {
  State& s = *state_;
  if (!s.header_written) {
    out.append(reinterpret_cast<const char*>(kHeader.data()), kHeader.size());
    s.header_written = true;
  }
  // Feed in pieces that fit zlib's 32-bit counters.
  std::size_t offset = 0;
  // Runs once even for empty data, which is how finish gets Z_FINISH through to zlib. Only the
  // last piece carries the caller's flush: 5368709120 bytes go as 4294967295 with Z_NO_FLUSH, then
  // 1073741825 with `flush`.
  do {
    const std::size_t piece = std::min<std::size_t>(data.size() - offset, UINT_MAX);
    const bool last_piece = offset + piece == data.size();
    const int piece_flush = last_piece ? flush : Z_NO_FLUSH;
    s.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + offset));
    s.stream.avail_in = static_cast<uInt>(piece);
    for (;;) {
      const std::size_t before = out.size();
      out.resize(before + kChunk);
      s.stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
      s.stream.avail_out = static_cast<uInt>(kChunk);
      const int code = deflate(&s.stream, piece_flush);
      // Cuts the string back to what deflate produced: with 16000 of the 16384 bytes unused, 384
      // stay.
      out.resize(before + kChunk - s.stream.avail_out);
      if (code == Z_STREAM_END) break;
      // Z_BUF_ERROR only says that this call could make no progress, as with empty input and no
      // flush, so it does not end the compression as a failure.
      if (code != Z_OK && code != Z_BUF_ERROR) return std::unexpected(zlib_error(s.stream, code));
      // Without Z_FINISH deflate is done once it leaves output space unused with no input left.
      if (piece_flush != Z_FINISH && s.stream.avail_out != 0 && s.stream.avail_in == 0) break;
    }
    offset += piece;
  } while (offset < data.size());
  return {};
}

std::expected<void, IoError> GzipEncoder::compress(std::string_view data, std::string& out) {
  State& s = *state_;
  std::size_t offset = 0;
  while (offset < data.size()) {
    const std::size_t piece = std::min<std::size_t>(data.size() - offset, UINT_MAX);
    s.crc = static_cast<std::uint32_t>(crc32(
        s.crc, reinterpret_cast<const Bytef*>(data.data() + offset), static_cast<uInt>(piece)));
    offset += piece;
  }
  // Truncation and unsigned wrap both give the value modulo 2^32: 5 GiB counts as 1073741824.
  s.size += static_cast<std::uint32_t>(data.size());
  return deflate_into(data, Z_NO_FLUSH, out);
}

std::expected<void, IoError> GzipEncoder::finish(std::string& out) {
  auto done = deflate_into({}, Z_FINISH, out);
  if (!done) return done;
  append_le32(out, state_->crc);
  append_le32(out, state_->size);
  return {};
}

}  // namespace seqvet
