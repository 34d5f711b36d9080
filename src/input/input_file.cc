/*
 * Serves the bytes of one descriptor forward from two places: what peek() has gathered in ahead_,
 * then the descriptor itself. read() drains ahead_ before it touches the descriptor, so a caller
 * can inspect the start of a pipe and still receive it. The end of the input, and a failure that
 * read() meets, are remembered, and later reads answer from that state. read_at() stands apart: it
 * works from absolute positions and changes none of this state.
 */
#include "input/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "input/read_retrying.h"

namespace seqvet {

InputFile::InputFile(int fd) : fd_(fd) {}

// The source is left with descriptor -1, which its destructor skips, so the descriptor is closed
// once.
InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      origin_(other.origin_),
      ahead_(std::move(other.ahead_)),
      ahead_pos_(other.ahead_pos_),
      ended_(other.ended_),
      failed_(other.failed_),
      error_(std::move(other.error_)),
      counter_(other.counter_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    origin_ = other.origin_;
    ahead_ = std::move(other.ahead_);
    ahead_pos_ = other.ahead_pos_;
    ended_ = other.ended_;
    failed_ = other.failed_;
    error_ = std::move(other.error_);
    counter_ = other.counter_;
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<InputFile, IoError> InputFile::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_error(errno));
  // From here `file` owns the descriptor, so the early return for a directory closes it too.
  InputFile file(fd);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) return std::unexpected(os_error(EISDIR));
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // fails harmlessly on a pipe
#endif
  return file;
}

std::expected<InputFile, IoError> InputFile::standard_input() {
  // The duplicate shares its file offset with descriptor 0, so reading here moves standard input
  // as well.
  const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(os_error(errno));
  InputFile file(fd);
  // A regular file may be handed over part read: the input is what follows the offset.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at > 0) file.origin_ = static_cast<std::uint64_t>(at);
  }
  return file;
}

std::optional<std::uint64_t> InputFile::regular_size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // A size of 100 and an origin of 40 give 60; a file now shorter than its origin gives 0 instead
  // of wrapping around.
  return size > origin_ ? size - origin_ : 0;
}

std::expected<std::size_t, IoError> InputFile::read_at(std::uint64_t offset, char* out,
                                                       std::size_t count) const {
  std::size_t done = 0;
  while (done < count) {
    // pread leaves the file offset alone, so read() is not disturbed. A short result is followed
    // by another try for the rest.
    const ssize_t got =
        ::pread(fd_, out + done, count - done, static_cast<off_t>(origin_ + offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(errno));
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::string_view InputFile::peek(std::size_t count) {
  // Delivered bytes are dropped first, so that ahead_ begins at the next undelivered byte and its
  // size can be compared with `count`.
  if (ahead_pos_ > 0) {
    ahead_.erase(0, ahead_pos_);
    ahead_pos_ = 0;
  }
  while (ahead_.size() < count && !ended_ && !failed_) {
    const std::size_t have = ahead_.size();
    ahead_.resize(count);
    const ssize_t got = read_retrying(fd_, ahead_.data() + have, count - have);
    // Cuts the string back to the bytes that arrived; the -1 of a failure counts as 0.
    ahead_.resize(have + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got == 0) ended_ = true;
    if (got < 0) break;  // read() meets the failure again and reports it
  }
  return std::string_view(ahead_).substr(0, std::min(count, ahead_.size()));
}

std::expected<std::size_t, IoError> InputFile::read(char* out, std::size_t capacity) {
  // With 18 bytes kept and room for 100 this returns 18. They are counted here, on delivery, not
  // when peek() fetched them.
  if (ahead_pos_ < ahead_.size()) {
    const std::size_t n = std::min(capacity, ahead_.size() - ahead_pos_);
    std::copy_n(ahead_.data() + ahead_pos_, n, out);
    ahead_pos_ += n;
    if (counter_ != nullptr) counter_->fetch_add(n, std::memory_order_relaxed);
    return n;
  }
  if (failed_) return std::unexpected(error_);
  if (ended_) return 0;
  const ssize_t got = read_retrying(fd_, out, capacity);
  if (got < 0) {
    failed_ = true;
    error_ = os_error(errno);
    return std::unexpected(error_);
  }
  if (got == 0) ended_ = true;
  if (counter_ != nullptr)
    counter_->fetch_add(static_cast<std::uint64_t>(got), std::memory_order_relaxed);
  return static_cast<std::size_t>(got);
}

}  // namespace seqvet
