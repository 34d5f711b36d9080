#include "fixer/in_place.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "fixer/file_attributes.h"
#include "fixer/output_path.h"
#include "fixer/signal_cleanup.h"
#include "utils/path_text.h"

namespace seqvet {
namespace {

std::expected<void, IoError> sync(int fd) {
  if (::fsync(fd) != 0) return std::unexpected(os_error(errno));
  return {};
}

bool same_file_unchanged(const struct stat& then, const struct stat& now) {
  return then.st_dev == now.st_dev && then.st_ino == now.st_ino && then.st_size == now.st_size &&
         then.st_mtim.tv_sec == now.st_mtim.tv_sec && then.st_mtim.tv_nsec == now.st_mtim.tv_nsec;
}

}  // namespace

std::expected<void, IoError> replace_input(const std::string& path, const FixInput& input,
                                           TempFile& temp) {
  if (auto copied = copy_file_attributes(input.fd.get(), temp.fd()); !copied) return copied;
  if (auto synced = sync(temp.fd()); !synced) return synced;

  // From the last look at the input to the rename, a signal waits.
  SignalsBlocked blocked;
  struct stat now {};
  if (::stat(path.c_str(), &now) != 0) return std::unexpected(os_error(errno));
  if (!same_file_unchanged(input.status, now)) {
    return std::unexpected(
        IoError{"the input changed while it was being fixed (its size or modification time differs "
                "from when the fix began); it was left as it is"});
  }
  if (auto renamed = temp.rename_onto(path); !renamed) return renamed;
  const UniqueFd directory(::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory || (::fsync(directory.get()) != 0 && errno != EINVAL)) {
    return std::unexpected(IoError{
        fmt::format("the input was replaced, but its directory could not be flushed to disk: {}",
                    os_error(errno).text)});
  }
  return {};
}

}  // namespace seqvet
