#include "fixer/file_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace seqvet {
namespace {

// The names of the extended attributes of `fd`, each ending in NUL; empty where the file system
// keeps none.
std::expected<std::string, IoError> attribute_names(int fd) {
  std::string names;
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) {
      if (errno == ENOTSUP) return std::string();
      return std::unexpected(os_error(errno));
    }
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(fd, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return names;
    }
    if (errno != ERANGE) return std::unexpected(os_error(errno));  // else it grew: ask again
  }
}

std::vector<std::string_view> split_names(std::string_view names) {
  std::vector<std::string_view> list;
  while (!names.empty()) {
    const std::size_t end = names.find('\0');
    if (end == std::string_view::npos) break;
    if (end > 0) list.push_back(names.substr(0, end));
    names.remove_prefix(end + 1);
  }
  return list;
}

// The value of one attribute, or the error number.
std::expected<std::string, int> attribute_value(int fd, const std::string& name) {
  std::string value;
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::unexpected(errno);
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return value;
    }
    if (errno != ERANGE) return std::unexpected(errno);
  }
}

bool not_permitted(int error) { return error == EPERM || error == EACCES; }

std::expected<void, IoError> copy_extended_attributes(int from, int to) {
  auto from_names = attribute_names(from);
  if (!from_names) return std::unexpected(from_names.error());
  auto to_names = attribute_names(to);
  if (!to_names) return std::unexpected(to_names.error());
  const auto wanted = split_names(*from_names);
  for (std::string_view present : split_names(*to_names)) {
    if (std::find(wanted.begin(), wanted.end(), present) != wanted.end()) continue;
    const std::string name(present);
    if (::fremovexattr(to, name.c_str()) != 0 && !not_permitted(errno)) {
      return std::unexpected(os_error(errno));
    }
  }
  for (std::string_view listed : wanted) {
    const std::string name(listed);
    auto value = attribute_value(from, name);
    if (!value) {
      if (value.error() == ENODATA) continue;  // removed since it was listed
      return std::unexpected(os_error(value.error()));
    }
    if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0 &&
        !not_permitted(errno)) {
      return std::unexpected(os_error(errno));
    }
  }
  return {};
}

}  // namespace

std::expected<void, IoError> copy_file_attributes(int from, int to) {
  struct stat status {};
  if (::fstat(from, &status) != 0) return std::unexpected(os_error(errno));
  // Owner first: a change of owner clears the set-user-ID and set-group-ID bits, which the mode
  // below restores. Without the right to give the file away, keep at least the group.
  if (::fchown(to, status.st_uid, status.st_gid) != 0) {
    if (!not_permitted(errno)) return std::unexpected(os_error(errno));
    if (::fchown(to, static_cast<uid_t>(-1), status.st_gid) != 0 && !not_permitted(errno)) {
      return std::unexpected(os_error(errno));
    }
  }
  if (auto copied = copy_extended_attributes(from, to); !copied) return copied;
  // Last, so that the bits are the input's whatever an ACL set above did to them.
  if (::fchmod(to, status.st_mode & 07777) != 0) return std::unexpected(os_error(errno));
  return {};
}

}  // namespace seqvet
