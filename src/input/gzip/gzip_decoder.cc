#include "input/gzip/gzip_decoder.h"

#include <isa-l/igzip_lib.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "input/gzip/gzip_header.h"

namespace seqvet {
namespace {

constexpr std::size_t kCompressedBufferSize = 32 * 1024;
// A header larger than this (an absurdly long name or comment) is refused rather than buffered.
constexpr std::size_t kMaxHeaderSize = 1024 * 1024;

IoError inflate_error(int code) {
  switch (code) {
    case ISAL_INCORRECT_CHECKSUM:
      return IoError{"corrupt gzip stream does not have a matching checksum"};
    case ISAL_INVALID_WRAPPER:
    case ISAL_UNSUPPORTED_METHOD:
      return IoError{"invalid gzip header"};
    case ISAL_NAME_OVERFLOW:
    case ISAL_COMMENT_OVERFLOW:
    case ISAL_EXTRA_OVERFLOW:
      return IoError{"gzip header field too long"};
    default:
      return IoError{"corrupt deflate stream"};
  }
}

}  // namespace

struct GzipDecoder::State {
  std::unique_ptr<ByteStream> compressed;
  inflate_state inflate;
  std::vector<std::uint8_t> input = std::vector<std::uint8_t>(kCompressedBufferSize);
  bool input_ended = false;   // the compressed input reported its end
  bool in_member = false;     // the current member's header has been read
  bool after_member = false;  // a member ended before the bytes at next_in
  bool history_used = false;  // text of the current member reached ISA-L's history buffer
  bool failed = false;
  IoError error;

  // Reads more compressed input behind the `avail_in` bytes kept at the front of the buffer.
  std::expected<void, IoError> refill() {
    const std::size_t kept = inflate.avail_in;
    if (kept > 0 && inflate.next_in != input.data()) {
      std::memmove(input.data(), inflate.next_in, kept);
    }
    if (kept == input.size()) input.resize(2 * input.size());
    inflate.next_in = input.data();
    auto got = compressed->read(reinterpret_cast<char*>(input.data()) + kept, input.size() - kept);
    if (!got) return std::unexpected(got.error());
    if (*got == 0) input_ended = true;
    inflate.avail_in = static_cast<std::uint32_t>(kept + *got);
    return {};
  }

  // After a member: whether another one starts (its first bytes are those of a gzip header), or
  // the stream ends, possibly after zero padding (tape and some archivers add it). Any other
  // byte is an error.
  std::expected<bool, IoError> member_follows() {
    for (;;) {
      if (inflate.avail_in == 0) {
        if (input_ended) return false;
        if (auto more = refill(); !more) return std::unexpected(more.error());
        continue;
      }
      const std::uint8_t* bytes = inflate.next_in;
      if (bytes[0] == 0x1F) {
        if (inflate.avail_in == 1 && !input_ended) {
          if (auto more = refill(); !more) return std::unexpected(more.error());
          continue;
        }
        if (inflate.avail_in == 1 || bytes[1] == 0x8B) return true;
      }
      // Zero bytes are dropped as they come; the first other byte ends the stream in error.
      std::uint32_t zeros = 0;
      while (zeros < inflate.avail_in && bytes[zeros] == 0) ++zeros;
      if (zeros < inflate.avail_in) {
        return std::unexpected(IoError{"unexpected data after the last gzip member"});
      }
      inflate.next_in += zeros;
      inflate.avail_in = 0;
    }
  }

  // Reads the next member's header. ISA-L is given the header whole, in one call: its inflate
  // misreads a header that arrives in pieces (a header CRC, or a name and a comment, split across
  // two reads). Returns false at the end of the stream (no byte after the last member).
  std::expected<bool, IoError> start_member() {
    if (after_member) {
      auto next = member_follows();
      if (!next || !*next) return next;
    }
    for (;;) {
      const std::string_view available(reinterpret_cast<const char*>(inflate.next_in),
                                       inflate.avail_in);
      switch (scan_gzip_header(available)) {
        case GzipHeaderScan::Complete: {
          isal_gzip_header fields;
          isal_gzip_header_init(&fields);
          const int ret = isal_read_gzip_header(&inflate, &fields);
          if (ret != ISAL_DECOMP_OK) return std::unexpected(inflate_error(ret));
          in_member = true;
          after_member = false;
          return true;
        }
        case GzipHeaderScan::Invalid:
          return std::unexpected(IoError{"invalid gzip header"});
        case GzipHeaderScan::Incomplete:
          break;
      }
      if (input_ended) {
        if (available.empty()) return false;
        return std::unexpected(IoError{"incomplete deflate stream"});
      }
      if (available.size() >= kMaxHeaderSize) {
        return std::unexpected(IoError{"gzip header field too long"});
      }
      if (auto more = refill(); !more) return std::unexpected(more.error());
    }
  }
};

GzipDecoder::GzipDecoder(std::unique_ptr<ByteStream> compressed, bool after_member)
    : state_(std::make_unique<State>()) {
  state_->compressed = std::move(compressed);
  state_->after_member = after_member;
  isal_inflate_init(&state_->inflate);
  state_->inflate.crc_flag = ISAL_GZIP;
  state_->inflate.avail_in = 0;
  state_->inflate.next_in = state_->input.data();
}

GzipDecoder::~GzipDecoder() = default;

std::expected<std::size_t, IoError> GzipDecoder::read(char* out, std::size_t capacity) {
  State& s = *state_;
  if (s.failed) return std::unexpected(s.error);
  auto fail = [&](IoError error) -> std::expected<std::size_t, IoError> {
    s.failed = true;
    s.error = error;
    return std::unexpected(std::move(error));
  };
  // On damaged data the call that meets the fault can count as decoded a few bytes it never
  // wrote; zeroed first, they read the same whatever the buffer held before. Once per call: a
  // call of ISA-L that delivers nothing writes nothing (empty members, which can be millions).
  std::memset(out, 0, capacity);
  for (;;) {
    if (!s.in_member) {
      auto started = s.start_member();
      if (!started) return fail(started.error());
      if (!*started) return 0;
    }
    if (s.inflate.avail_in == 0 && !s.input_ended) {
      if (auto more = s.refill(); !more) return fail(more.error());
    }

    const std::uint32_t input_before = s.inflate.avail_in;
    s.inflate.next_out = reinterpret_cast<std::uint8_t*>(out);
    s.inflate.avail_out = static_cast<std::uint32_t>(capacity);
    const int ret = isal_inflate(&s.inflate);
    const std::size_t produced = capacity - s.inflate.avail_out;
    if (produced > 0) s.history_used = true;
    if (ret < 0 || ret == ISAL_NEED_DICT) {
      // The call that found the fault (a bad trailer, invalid data) may have decoded bytes
      // before it: they are delivered, and the error comes with the next read.
      if (produced == 0) return fail(inflate_error(ret));
      s.failed = true;
      s.error = inflate_error(ret);
      return produced;
    }
    if (s.inflate.block_state == ISAL_BLOCK_FINISH) {
      // Member complete with a good trailer; whatever input follows starts another member.
      std::uint8_t* rest = s.inflate.next_in;
      const std::uint32_t rest_size = s.inflate.avail_in;
      isal_inflate_reset(&s.inflate);
      // The reset keeps the member's text in ISA-L's history buffer, where a corrupt member's
      // back-reference past its own start would find it: each member starts as from a new
      // decoder, so that its bytes never depend on the member before it.
      // A member without text left nothing there to clear.
      if (s.history_used) std::memset(s.inflate.tmp_out_buffer, 0, sizeof s.inflate.tmp_out_buffer);
      s.history_used = false;
      s.inflate.crc_flag = ISAL_GZIP;
      s.inflate.next_in = rest;
      s.inflate.avail_in = rest_size;
      s.in_member = false;
      s.after_member = true;
    } else if (produced == 0 && s.inflate.avail_in == input_before) {
      // No progress: either the input ended inside the member or the decoder is stuck.
      if (s.input_ended) return fail(IoError{"incomplete deflate stream"});
      if (input_before > 0) return fail(IoError{"corrupt deflate stream"});
    }
    if (produced > 0) return produced;
  }
}

}  // namespace seqvet
