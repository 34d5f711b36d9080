#include "input/gzip_decoder.h"

#include <isa-l/igzip_lib.h>

#include <cstdint>

namespace seqvet {
namespace {

constexpr std::size_t kCompressedBufferSize = 32 * 1024;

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
  std::uint8_t input[kCompressedBufferSize];
  bool input_ended = false;  // the compressed input reported its end
  bool in_member = false;    // bytes of the current member have been consumed
  bool failed = false;
  IoError error;
};

GzipDecoder::GzipDecoder(std::unique_ptr<ByteStream> compressed)
    : state_(std::make_unique<State>()) {
  state_->compressed = std::move(compressed);
  isal_inflate_init(&state_->inflate);
  state_->inflate.crc_flag = ISAL_GZIP;
  state_->inflate.avail_in = 0;
  state_->inflate.next_in = state_->input;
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
  for (;;) {
    if (s.inflate.avail_in == 0 && !s.input_ended) {
      auto got = s.compressed->read(reinterpret_cast<char*>(s.input), sizeof s.input);
      if (!got) return fail(got.error());
      if (*got == 0) {
        s.input_ended = true;
      } else {
        s.inflate.next_in = s.input;
        s.inflate.avail_in = static_cast<std::uint32_t>(*got);
      }
    }
    if (!s.in_member && s.inflate.avail_in == 0 && s.input_ended) return 0;

    s.in_member = true;
    const std::uint32_t input_before = s.inflate.avail_in;
    s.inflate.next_out = reinterpret_cast<std::uint8_t*>(out);
    s.inflate.avail_out = static_cast<std::uint32_t>(capacity);
    const int ret = isal_inflate(&s.inflate);
    const std::size_t produced = capacity - s.inflate.avail_out;
    if (ret < 0 || ret == ISAL_NEED_DICT || ret == ISAL_NAME_OVERFLOW ||
        ret == ISAL_COMMENT_OVERFLOW || ret == ISAL_EXTRA_OVERFLOW) {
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
      s.inflate.crc_flag = ISAL_GZIP;
      s.inflate.next_in = rest;
      s.inflate.avail_in = rest_size;
      s.in_member = false;
    } else if (produced == 0 && s.inflate.avail_in == input_before) {
      // No progress: either the input ended inside the member or the decoder is stuck.
      if (s.input_ended) return fail(IoError{"incomplete deflate stream"});
      if (input_before > 0) return fail(IoError{"corrupt deflate stream"});
    }
    if (produced > 0) return produced;
  }
}

}  // namespace seqvet
