/*
 * Chooses a decoder for an input file and cuts the decoded bytes into lines. open_input() peeks at
 * the file, wraps it in the stream that suits its content and the thread options, and hands that
 * stream to a LineSource. All readers share one window, data_ from pos_ to end_, which fill()
 * replaces once it is used up. Bytes that were looked at or put back live in replay_, which then
 * serves as the window, so they come out before anything new from the stream. A stream failure is
 * kept in error_ and reported after the bytes that preceded it have been dealt with.
 */
#include "input/lines/line_source.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "input/bgzf/bgzf_header.h"
#include "input/bgzf/bgzf_stream.h"
#include "input/gzip/background_stream.h"
#include "input/gzip/gzip_decoder.h"
#include "input/gzip/parallel_gzip_stream.h"
#include "input/hts/hts_stream.h"
#include "input/read_size.h"
#include "utils/byte_scan.h"
#include "utils/lowercase.h"
#include "utils/path_text.h"
#include "utils/utf8.h"

namespace seqvet {
namespace {

// Whether the file starts with a BGZF block header, looked at without consuming it.
bool starts_with_bgzf_block(InputFile& file) {
  // The inner peek supplies the fixed start of the header, from which the length to look at is
  // computed; the outer one then fetches that much. The first view is used up before the second
  // peek, which may move the bytes it points to.
  return is_bgzf_header(file.peek(bgzf_header_extent(file.peek(12))));
}

}  // namespace

bool has_gzip_name(const std::string& path) {
  const std::string lower = to_lower_unicode(path_text(path));
  return lower.ends_with(".gz") || lower.ends_with(".bgz");
}

LineSource::LineSource(std::unique_ptr<ByteStream> stream,
                       std::optional<BinaryFormat> binary_format)
    : stream_(std::move(stream)),
      buffer_(std::make_unique<char[]>(kTextReadSize)),
      data_(buffer_.get()),
      binary_format_(binary_format) {}

// The defaults suffice because data_ points into heap storage (buffer_, replay_ or a block of the
// stream) that changes owner without changing address.
LineSource::LineSource(LineSource&&) noexcept = default;
LineSource& LineSource::operator=(LineSource&&) noexcept = default;
LineSource::~LineSource() = default;

void LineSource::unread(std::string_view bytes) {
  if (bytes.empty()) return;
  // The new contents are built aside because `bytes`, or the unread rest, may lie in the very
  // replay_ being replaced. Putting back "AB" before an unread "CD" makes the window "ABCD".
  std::vector<char> replay;
  replay.reserve(bytes.size() + (end_ - pos_));
  replay.insert(replay.end(), bytes.begin(), bytes.end());
  replay.insert(replay.end(), data_ + pos_, data_ + end_);
  replay_ = std::move(replay);
  data_ = replay_.data();
  pos_ = 0;
  end_ = replay_.size();
  buffer_ascii_ = is_plain_ascii(std::string_view(data_, end_));
}

LineSource::LookAhead LineSource::look_ahead(std::size_t max) {
  // When the window already is replay_ from its first byte, nothing needs copying, so repeated
  // calls simply extend it.
  if (data_ != replay_.data() || pos_ > 0) {
    // Gather the bytes at hand into replay_, which later reads extend.
    std::vector<char> gathered(data_ + pos_, data_ + end_);
    replay_ = std::move(gathered);
    data_ = replay_.data();
    pos_ = 0;
    end_ = replay_.size();
  }
  if (replay_.size() < max && !looked_to_end_) {
    // replay_ is moved out first because fill() discards it; the new bytes are then joined on
    // behind the old ones.
    std::vector<char> kept = std::move(replay_);
    auto got = fill();  // replaces data_ (and forgets replay_, kept here)
    if (got && *got > 0) kept.insert(kept.end(), data_, data_ + end_);
    // Once set, later calls stop reading the stream. A failure stays in failed_, so the reader
    // meets it in fill() after consuming the bytes gathered here.
    looked_to_end_ = !got || *got == 0;
    replay_ = std::move(kept);
    data_ = replay_.data();
    pos_ = 0;
    end_ = replay_.size();
    buffer_ascii_ = is_all_ascii(std::string_view(data_, end_));
  }
  return {std::string_view(data_, end_), looked_to_end_, looked_to_end_ && failed_};
}

std::expected<std::size_t, IoError> LineSource::fill() {
  // Replaced by a new vector rather than cleared, so that its memory is given back. Callers must
  // have consumed or moved out its bytes before a refill.
  if (!replay_.empty()) replay_ = std::vector<char>();  // used up
  if (failed_) return std::unexpected(error_);
  pos_ = 0;
  end_ = 0;
  if (stream_->lends_blocks()) {
    auto block = stream_->next_block();
    if (!block) {
      failed_ = true;
      error_ = block.error();
      return std::unexpected(error_);
    }
    data_ = block->data();
    end_ = block->size();
  } else {
    data_ = buffer_.get();
    auto got = stream_->read(buffer_.get(), kTextReadSize);
    if (!got) {
      failed_ = true;
      error_ = got.error();
      return std::unexpected(error_);
    }
    end_ = *got;
  }
  buffer_ascii_ = is_plain_ascii(std::string_view(data_, end_));
  return end_;
}

void LineSource::Spill::append(const char* bytes, std::size_t count) {
  if (size + count > capacity) {
    // At least doubling keeps the number of reallocations low for long lines. With 4000 of 4096
    // bytes used, adding 200 needs 4200 and the capacity becomes 8192.
    const std::size_t wanted = std::max({size + count, 2 * capacity, std::size_t{4096}});
    void* grown = std::realloc(data.get(), wanted);
    // A failed realloc leaves the old block in place and still owned by `data`, so throwing here
    // leaks nothing.
    if (grown == nullptr) throw std::bad_alloc();
    (void)data.release();
    // The old pointer was released beforehand because realloc has already disposed of that block;
    // reset() would otherwise free it a second time.
    data.reset(static_cast<char*>(grown));
    capacity = wanted;
  }
  std::memcpy(data.get() + size, bytes, count);
  size += count;
}

std::expected<std::size_t, IoError> LineSource::read_line_bytes(std::string& buffer) {
  return read_line_into(buffer);
}

// Written once for std::string and Spill, which both offer append(pointer, count). A line may take
// several refills; the end of the stream finishes a last line that has no LF.
template <class Buffer>
std::expected<std::size_t, IoError> LineSource::read_line_into(Buffer& buffer) {
  std::size_t appended = 0;
  for (;;) {
    if (pos_ == end_) {
      auto filled = fill();
      if (!filled) return std::unexpected(filled.error());
      if (*filled == 0) return appended;
    }
    const char* start = data_ + pos_;
    const std::size_t available = end_ - pos_;
    const void* newline = std::memchr(start, '\n', available);
    if (newline != nullptr) {
      const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1;
      buffer.append(start, n);
      pos_ += n;
      return appended + n;
    }
    buffer.append(start, available);
    pos_ = end_;
    appended += available;
  }
}

std::expected<std::size_t, IoError> LineSource::read_line_text(std::string& buffer) {
  const std::size_t before = buffer.size();
  auto read = read_line_bytes(buffer);
  if (!read) return read;
  // The whole line is checked at once, since a character may be split between two refills; text
  // that was in `buffer` before the call is left out of the check.
  if (!is_valid_utf8(std::string_view(buffer).substr(before))) {
    buffer.resize(before);
    return std::unexpected(IoError{"stream did not contain valid UTF-8"});
  }
  return read;
}

std::expected<std::string_view, IoError> LineSource::next_line() {
  if (pos_ == end_) {
    auto filled = fill();
    if (!filled) return std::unexpected(filled.error());
    if (*filled == 0) return std::string_view();
  }
  const char* start = data_ + pos_;
  const std::size_t available = end_ - pos_;
  const void* newline = std::memchr(start, '\n', available);
  if (newline != nullptr) {
    const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1;
    pos_ += n;
    // The flag describes the whole window, so a line can be plain ASCII and still be reported as
    // not known to be.
    last_line_ascii_ = buffer_ascii_;
    return std::string_view(start, n);
  }
  // The line continues past the buffer: gather it in the spill buffer.
  last_line_ascii_ = false;
  // Only the size is reset: the memory grown for an earlier long line is used again.
  spill_.size = 0;
  spill_.append(start, available);
  pos_ = end_;
  auto rest = read_line_into(spill_);
  if (!rest) return std::unexpected(rest.error());
  return std::string_view(spill_.data.get(), spill_.size);
}

std::expected<std::size_t, IoError> LineSource::append_lines(std::string& out, std::size_t want) {
  if (pos_ == end_) {
    auto filled = fill();
    if (!filled) return std::unexpected(filled.error());
    if (*filled == 0) return 0;
  }
  const char* start = data_ + pos_;
  const std::size_t available = end_ - pos_;
  // The search starts at the last wanted byte, so a line ending exactly there is enough. For
  // "AB\nCD\nEF" and a `want` of 4 it starts at offset 3, finds the LF at 5 and takes 6 bytes.
  const std::size_t from = std::clamp<std::size_t>(want, 1, available) - 1;
  const void* end = std::memchr(start + from, '\n', available - from);
  // No line ends at or past that point, so the last one ending before it is taken. With a `want`
  // of 8 in the same text, the search from offset 7 fails and this finds the LF at 5.
  if (end == nullptr) end = memrchr(start, '\n', from);
  if (end != nullptr) {
    const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(end) - start) + 1;
    out.append(start, n);
    pos_ += n;
    return n;
  }
  // The window holds no LF at all; next_line() gathers the line across refills.
  auto line = next_line();
  if (!line) return std::unexpected(line.error());
  out.append(*line);
  return line->size();
}

// Works in two ways. Lent blocks are copied line by line through append_lines(). Other streams are
// read directly into `out`, past the last whole line if need be, and the surplus is then cut off
// and put back with unread() for the next call.
std::expected<std::size_t, IoError> LineSource::read_lines(std::string& out, std::size_t want) {
  const std::size_t before = out.size();
  if (stream_->lends_blocks()) {
    while (out.size() - before < want) {
      auto got = append_lines(out, want - (out.size() - before));
      if (!got) {
        if (out.size() > before) break;  // the failure comes with the next call
        return std::unexpected(got.error());
      }
      if (*got == 0) break;
    }
    return out.size() - before;
  }
  // The bytes at hand first: an unfinished line, or what format detection looked at.
  if (pos_ < end_) {
    out.append(data_ + pos_, end_ - pos_);
    pos_ = end_;
  }
  bool at_end = false;
  while (!failed_) {
    const std::size_t got_so_far = out.size() - before;
    // Enough bytes alone do not end the loop: without an LF among them there would be no whole
    // line to return.
    if (got_so_far >= want && memrchr(out.data() + before, '\n', got_so_far) != nullptr) break;
    const std::size_t old = out.size();
    std::expected<std::size_t, IoError> got = 0;
    // Reads into the string's own memory without first filling it with zeros. The returned size
    // drops the unused part; on a failure it is the old size, and the error is carried out through
    // `got`.
    out.resize_and_overwrite(old + kTextReadSize, [&](char* bytes, std::size_t) {
      got = stream_->read(bytes + old, kTextReadSize);
      return old + (got ? *got : 0);
    });
    if (!got) {
      failed_ = true;
      error_ = got.error();
    } else if (*got == 0) {
      at_end = true;
      break;
    }
  }
  // The lines up to the first line end at or past `want` bytes; what follows waits for the next
  // call, except the start of a line that a failure ends.
  const std::string_view text(out.data() + before, out.size() - before);
  std::size_t cut = text.size();
  if (text.size() > want) {
    // For "AB\nCD\nEF" and a `want` of 4 the search from offset 3 finds the LF at 5, so 6 bytes
    // are kept and "EF" is put back. A `want` of 0 is handled apart because 0 - 1 would wrap
    // around.
    const std::size_t lf = text.find('\n', want == 0 ? 0 : want - 1);
    if (lf != std::string_view::npos) cut = lf + 1;
  }
  // No cut was made, so the text may stop in the middle of a line: fall back to the last LF. At
  // the end of the stream the unfinished line is the last one and is kept.
  if (cut == text.size() && !at_end) {
    const std::size_t lf = text.rfind('\n');
    cut = lf == std::string_view::npos ? 0 : lf + 1;
  }
  const std::string_view rest = text.substr(cut);
  // Must come before the resize, as `rest` is a view into `out`. After a failure, whole lines in
  // the rest are still put back for the next call, while a lone unfinished line is dropped.
  if (!failed_ || rest.find('\n') != std::string_view::npos) unread(rest);
  out.resize(before + cut);
  // The failure is reported only when this call has no lines to give; otherwise failed_ stays set
  // and a later call returns it.
  if (out.size() == before && failed_) return std::unexpected(error_);
  return out.size() - before;
}

LineSource open_input(InputFile file, const std::string& name, InputOptions options) {
  file.count_reads_in(options.bytes_read);
  // Tested before gzip because a BAM file is itself gzip-compressed and would otherwise be read as
  // compressed text.
  if (const auto binary = binary_format_of(file)) {
    LineSource source(make_hts_stream(std::move(file), *binary, name, options), binary);
    source.helper_threads_ = options.decoding_threads > 1 ? options.decoding_threads : 0;
    return source;
  }
  const std::string_view magic = file.peek(2);
  // With two bytes at hand the content decides, so a plain file named "x.gz" is read as plain
  // text.
  const bool gzip = magic.size() == 2 ? magic == "\x1F\x8B" : has_gzip_name(name);
  if (gzip && options.bgzf_threads > 0 && starts_with_bgzf_block(file)) {
    LineSource source(
        make_bgzf_stream(std::make_unique<InputFile>(std::move(file)), options.bgzf_threads));
    source.helper_threads_ = options.bgzf_threads;
    return source;
  }
  // Decoding a gzip member ahead needs cores beyond those of the decoder from the start and of
  // the linter (two helpers or more): on two cores it only takes time from them.
  if (gzip && options.bgzf_threads >= 2 && suits_parallel_gzip(file)) {
    LineSource source(make_parallel_gzip_stream(std::move(file), options.bgzf_threads));
    source.helper_threads_ = options.bgzf_threads;
    return source;
  }
  // What remains is a plain file, read as it is, or gzip on the serial decoder, with one helper
  // thread if background decoding is asked for.
  auto raw = std::make_unique<InputFile>(std::move(file));
  if (!gzip) return LineSource(std::move(raw));
  std::unique_ptr<ByteStream> decoder = std::make_unique<GzipDecoder>(std::move(raw));
  if (!options.background_decoding) return LineSource(std::move(decoder));
  LineSource source(make_background_stream(std::move(decoder)));
  source.helper_threads_ = 1;
  return source;
}

std::expected<LineSource, IoError> open_input(const std::string& path, InputOptions options) {
  auto file = InputFile::open(path);
  if (!file) return std::unexpected(file.error());
  return open_input(std::move(*file), path, options);
}

}  // namespace seqvet
