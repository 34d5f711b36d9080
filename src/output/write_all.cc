#include "output/write_all.h"

#include <cerrno>

namespace seqvet {

std::expected<void, IoError> write_all(std::FILE* out, std::string_view bytes) {
  if (bytes.empty()) return {};
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    // A stream already in error may fail without setting errno; report it as an I/O error.
    return std::unexpected(os_error(errno != 0 ? errno : EIO));
  }
  return {};
}

}  // namespace seqvet
