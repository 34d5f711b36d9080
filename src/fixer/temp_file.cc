#include "fixer/temp_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>
#include <utility>

#include "utils/path_text.h"

namespace seqvet {
namespace {

constexpr std::string_view kPrefix = ".seqvet_tmp_";
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kRandomChars = 6;
constexpr int kMaxAttempts = 65536;

}  // namespace

TempFile::TempFile(TempFile&& other) noexcept
    : path_(std::move(other.path_)), owned_(std::exchange(other.owned_, false)) {}

TempFile::~TempFile() {
  if (owned_) ::unlink(path_.c_str());
}

std::expected<void, IoError> TempFile::rename_onto(const std::string& target) {
  if (std::rename(path_.c_str(), target.c_str()) != 0) return std::unexpected(os_error(errno));
  owned_ = false;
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
    path.resize(name_end);
    for (int i = 0; i < kRandomChars; ++i) path += kAlphabet[pick(random)];
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return TempFile(std::move(path));
    }
    if (errno != EEXIST) return std::unexpected(os_error(errno));
  }
  return std::unexpected(
      IoError{fmt::format("too many temporary files exist at path {}", path_text(directory))});
}

}  // namespace seqvet
