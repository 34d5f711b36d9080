#include "fixer/link_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fixer/output_path.h"

namespace seqvet {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows

}  // namespace

std::expected<std::string, IoError> link_target(const std::string& path) {
  std::string current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat status {};
    // Anything but a link (or a name that cannot be looked at) ends the chain here.
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1,
                       '\0');
    for (;;) {
      const ssize_t size = ::readlink(current.c_str(), target.data(), target.size());
      if (size < 0) return std::unexpected(os_error(errno));
      if (static_cast<std::size_t>(size) < target.size()) {
        target.resize(static_cast<std::size_t>(size));
        break;
      }
      target.resize(target.size() * 2);  // the link grew since it was looked at
    }
    if (target.starts_with('/') || current.find('/') == std::string::npos) {
      current = std::move(target);  // absolute, or relative to the current directory as the link
    } else {
      current = directory_of(current) + "/" + target;
    }
  }
  return std::unexpected(os_error(ELOOP));
}

}  // namespace seqvet
