/*
 * Calls write(2) until the view is used up, so a failure can come after a leading part was already
 * written.
 */
#include "fixer/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace seqvet {

std::expected<void, IoError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace seqvet
