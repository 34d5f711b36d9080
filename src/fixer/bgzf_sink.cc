#include "fixer/bgzf_sink.h"

#include <fcntl.h>
#include <htslib/bgzf.h>
#include <htslib/hfile.h>
#include <htslib/hts_log.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "fixer/signal_cleanup.h"

namespace seqvet {
namespace {

constexpr int kQueuedBlocksPerThread = 256;

// The system's reason for a failed BGZF call: the error number the file handle keeps from its
// failed write (set also when the write ran on one of htslib's threads, whose own error numbers
// this thread never sees), else this thread's; when neither has one, htslib's own words.
IoError bgzf_error(int errnum, BGZF* file) {
  const int kept = file != nullptr && file->fp != nullptr ? herrno(file->fp) : 0;
  if (kept != 0) errnum = kept;
  return errnum != 0 ? os_error(errnum) : IoError{"BGZF compression failed"};
}

class BgzfSink final : public ByteSink {
 public:
  BgzfSink(BGZF* file, int fd) : file_(file), fd_(fd) {}
  ~BgzfSink() override {
    if (file_ == nullptr) return;
    // Abandoned after a failure: closing flushes what is buffered and appends the end-of-file
    // block, which would make a cut output look complete. Those last bytes go nowhere instead.
    const UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (null) ::dup2(null.get(), fd_);
    bgzf_close(file_);
  }
  BgzfSink(const BgzfSink&) = delete;
  BgzfSink& operator=(const BgzfSink&) = delete;

  std::expected<void, IoError> write(std::string_view bytes) override {
    errno = 0;
    if (bgzf_write(file_, bytes.data(), bytes.size()) < 0) {
      return std::unexpected(bgzf_error(errno, file_));
    }
    return {};
  }

  std::expected<void, IoError> finish() override {
    // Every block written first, while the handle still holds the reason of a failed write.
    errno = 0;
    if (bgzf_flush(file_) != 0) return std::unexpected(bgzf_error(errno, file_));
    errno = 0;
    const int closed =
        bgzf_close(std::exchange(file_, nullptr));  // writes the EOF block, closes fd_
    if (closed != 0) return std::unexpected(bgzf_error(errno, nullptr));
    return {};
  }

 private:
  BGZF* file_;
  int fd_;  // owned by `file_`
};

}  // namespace

std::expected<std::unique_ptr<ByteSink>, IoError> make_bgzf_sink(UniqueFd fd, unsigned threads) {
  // Failures come back as values with the system's text; htslib's own messages would only repeat
  // them on standard error.
  hts_set_log_level(HTS_LOG_OFF);
  errno = 0;
  BGZF* file = bgzf_dopen(fd.get(), "w6");
  if (file == nullptr) return std::unexpected(bgzf_error(errno, nullptr));
  auto sink = std::make_unique<BgzfSink>(file, fd.release());  // the BGZF handle closes it
  if (threads > 1) {
    // Its threads never take the signals that remove an in-place fix's temporary file.
    SignalsBlocked blocked;
    if (bgzf_mt(file, static_cast<int>(threads), kQueuedBlocksPerThread) != 0) {
      return std::unexpected(IoError{"cannot start the BGZF compression threads"});
    }
  }
  return sink;
}

}  // namespace seqvet
