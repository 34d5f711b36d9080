/*
 * Creates uniquely named files, registers their paths with the signal cleanup, and later either
 * deletes them or renames them onto a target. The owned_ flag decides which: it starts true, and a
 * move or a successful rename clears it, so one object at most removes a given path. Signals are
 * held off wherever the file on disk and its registration change together.
 */
#include "fixer/temp_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>
#include <utility>

#include "fixer/signal_cleanup.h"
#include "utils/path_text.h"

namespace seqvet {
namespace {

constexpr std::string_view kPrefix = ".seqvet_tmp_";
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kRandomChars = 6;
constexpr int kMaxAttempts = 65536;

}  // namespace

// The exchange leaves the source disowned, so its destructor returns before touching a path that
// now belongs to the new object.
TempFile::TempFile(TempFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::move(other.fd_)),
      owned_(std::exchange(other.owned_, false)) {}

TempFile::~TempFile() {
  if (!owned_) return;
  SignalsBlocked blocked;
  ::unlink(path_.c_str());
  forget_on_signal(path_);
}

std::expected<void, IoError> TempFile::rename_onto(const std::string& target) {
  struct stat named {};
  struct stat open {};
  // lstat does not follow links, so a symbolic link put at the name shows its own inode and fails
  // the device and inode comparison below.
  if (::lstat(path_.c_str(), &named) != 0) return std::unexpected(os_error(errno));
  if (::fstat(fd_.get(), &open) != 0) return std::unexpected(os_error(errno));
  if (named.st_dev != open.st_dev || named.st_ino != open.st_ino) {
    return std::unexpected(IoError{
        fmt::format("the temporary file '{}' was replaced by another file; nothing was renamed",
                    path_text(path_))});
  }
  SignalsBlocked blocked;
  if (std::rename(path_.c_str(), target.c_str()) != 0) return std::unexpected(os_error(errno));
  // Cleared only after the rename succeeded; every earlier return leaves removal to the
  // destructor.
  owned_ = false;
  forget_on_signal(path_);
  return {};
}

std::expected<TempFile, IoError> create_temp_file(const std::string& directory) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += kPrefix;
  const std::size_t name_end = path.size();
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    // Cuts off the letters of the attempt before.
    path.resize(name_end);
    for (int i = 0; i < kRandomChars; ++i) path += kAlphabet[pick(random)];
    // Created and registered for removal in one step as far as the signals are concerned.
    SignalsBlocked blocked;
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd) {
      if (!remove_on_signal(path)) {
        ::unlink(path.c_str());
        return std::unexpected(IoError{"cannot register the temporary file for removal"});
      }
      return TempFile(std::move(path), std::move(fd));
    }
    // Only a taken name is worth another try.
    if (errno != EEXIST) return std::unexpected(os_error(errno));
  }
  return std::unexpected(
      IoError{fmt::format("too many temporary files exist at path {}", path_text(directory))});
}

}  // namespace seqvet
