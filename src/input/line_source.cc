/*
 * Turns a plain or gzip file into lines. open_input() chooses the decoding from the first two
 * bytes, or from the name when there are fewer, and builds the source on the open descriptor. The
 * line readers then consume a window, data_ from pos_ to end_, and call fill() whenever the two
 * positions meet. The window lies in buffer_ or in a block lent by the decoder, so a line is
 * handed out without a copy unless it crosses a refill, when it is gathered in spill_. A failure
 * is kept and repeated by each later refill.
 */
#include "input/line_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "input/background_stream.h"
#include "input/gzip_decoder.h"
#include "input/read_retrying.h"
#include "utils/byte_scan.h"
#include "utils/lowercase.h"
#include "utils/path_text.h"
#include "utils/utf8.h"

namespace seqvet {
namespace {

constexpr std::size_t kReadBufferSize = 128 * 1024;

// Reads up to two bytes from the start of `fd`; returns how many were read (a read error counts
// as fewer than two).
std::size_t read_magic(int fd, unsigned char magic[2]) {
  // One read on a pipe may return a single byte, hence the loop until both are there.
  std::size_t have = 0;
  while (have < 2) {
    const ssize_t got = read_retrying(fd, magic + have, 2 - have);
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  return have;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

bool has_gzip_name(const std::string& path) {
  const std::string lower = to_lower_unicode(path_text(path));
  return ends_with(lower, ".gz") || ends_with(lower, ".bgz");
}

// Without `gzip`, decoder_ stays null, which is how fill() knows to read the descriptor itself.
// The background stream wraps the decoder and takes its place, so the rest of the class sees one
// kind of stream.
LineSource::LineSource(int fd, bool gzip)
    : fd_(fd), buffer_(std::make_unique<char[]>(kReadBufferSize)), data_(buffer_.get()) {
  if (gzip) {
    decoder_ = std::make_unique<GzipDecoder>(fd);
    if (background_decoding_enabled()) decoder_ = make_background_stream(std::move(decoder_));
  }
}

// Copying data_ is enough: moving buffer_ and decoder_ hands over the same heap objects, so the
// pointer still refers to the window being read.
LineSource::LineSource(LineSource&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      data_(other.data_),
      pos_(other.pos_),
      end_(other.end_),
      decoder_(std::move(other.decoder_)),
      spill_(std::move(other.spill_)),
      failed_(other.failed_),
      error_(std::move(other.error_)),
      buffer_ascii_(other.buffer_ascii_),
      last_line_ascii_(other.last_line_ascii_) {}

LineSource& LineSource::operator=(LineSource&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    buffer_ = std::move(other.buffer_);
    data_ = other.data_;
    pos_ = other.pos_;
    end_ = other.end_;
    decoder_ = std::move(other.decoder_);
    spill_ = std::move(other.spill_);
    failed_ = other.failed_;
    error_ = std::move(other.error_);
    buffer_ascii_ = other.buffer_ascii_;
    last_line_ascii_ = other.last_line_ascii_;
  }
  return *this;
}

LineSource::~LineSource() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::size_t, IoError> LineSource::fill() {
  if (failed_) return std::unexpected(error_);
  // An empty window is set before reading, so after a failure or the end pos_ still equals end_
  // and the next reader comes back here.
  pos_ = 0;
  end_ = 0;
  if (decoder_) {
    if (decoder_->lends_blocks()) {
      auto block = decoder_->next_block();
      if (!block) {
        failed_ = true;
        error_ = block.error();
        return std::unexpected(error_);
      }
      // The block stays in the decoder's memory and buffer_ is not used; an empty block means the
      // end of the stream.
      data_ = block->data();
      end_ = block->size();
      // One check for the whole window, which next_line() then reports for each line lying inside
      // it. A single byte outside ASCII withdraws the promise for all of those lines.
      buffer_ascii_ = is_all_ascii(*block);
      return end_;
    }
    data_ = buffer_.get();
    auto got = decoder_->read(buffer_.get(), kReadBufferSize);
    if (!got) {
      failed_ = true;
      error_ = got.error();
      return std::unexpected(error_);
    }
    end_ = *got;
    buffer_ascii_ = is_all_ascii(std::string_view(data_, end_));
    return end_;
  }
  data_ = buffer_.get();
  const ssize_t got = read_retrying(fd_, buffer_.get(), kReadBufferSize);
  if (got < 0) {
    failed_ = true;
    error_ = os_error(errno);
    return std::unexpected(error_);
  }
  end_ = static_cast<std::size_t>(got);
  buffer_ascii_ = is_all_ascii(std::string_view(data_, end_));
  return end_;
}

// Appends piece by piece until an LF turns up, refilling in between. At the end of the stream it
// returns what it has, so a last line without LF is still delivered and 0 means nothing was left.
// When a refill fails, the pieces already appended stay in `buffer`.
std::expected<std::size_t, IoError> LineSource::read_line_bytes(std::string& buffer) {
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
      // The count includes the LF: in "ACGT\nTT" it stands at offset 4, so 5 bytes are taken and
      // "TT" waits.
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
  // Only the bytes added by this call are checked, since `buffer` may already hold earlier text.
  // The check needs the whole line, as a character can be split between two refills.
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
    last_line_ascii_ = buffer_ascii_;
    return std::string_view(start, n);
  }
  // The line continues past the buffer: gather it in the spill buffer.
  last_line_ascii_ = false;
  // The start of the line must be copied out before the next refill, which replaces the window it
  // lies in.
  spill_.assign(start, available);
  pos_ = end_;
  auto rest = read_line_bytes(spill_);
  if (!rest) return std::unexpected(rest.error());
  return std::string_view(spill_);
}

std::expected<LineSource, IoError> open_input(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_error(errno));
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::unexpected(os_error(EISDIR));
  }
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  unsigned char magic[2] = {0, 0};
  const std::size_t have = read_magic(fd, magic);
  ::lseek(fd, 0, SEEK_SET);  // a failed seek is ignored, as for pipes
  bool gzip;
  // Two bytes settle the matter by content, whatever the name says; an empty file called "x.gz" is
  // taken for gzip by its name.
  if (have == 2) {
    gzip = magic[0] == 0x1F && magic[1] == 0x8B;
  } else {
    gzip = has_gzip_name(path);
  }
  return LineSource(fd, gzip);
}

// Either sign is enough here: the magic bytes or the name. A file that cannot be opened is judged
// by its name alone, so no error is reported.
bool is_gzip_path(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    unsigned char magic[2] = {0, 0};
    const std::size_t have = read_magic(fd, magic);
    ::close(fd);
    if (have == 2 && magic[0] == 0x1F && magic[1] == 0x8B) return true;
  }
  return has_gzip_name(path);
}

}  // namespace seqvet
