#include "check/directory_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <compare>
#include <expected>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <string_view>
#include <utility>

#include "check/path_order.h"
#include "format/data_file.h"

namespace seqvet {
namespace {

std::string join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

// The status of a directory entry, links followed.
struct Entry {
  std::string path;
  struct stat status;
  bool too_long;  // the path exceeds what the system opens; `status` came from the directory
};

// Lists `directory` and reads the status of every entry while the directory is open (an entry
// whose path is too long is looked up relative to it). Entries whose status cannot be read
// because they vanished, are broken links or close a link loop are left out. Fails when the
// directory cannot be listed, or when its entries cannot be reached (no search permission). The
// directory is closed before its subdirectories are walked, so deep trees do not hold one
// descriptor per level.
std::expected<std::vector<Entry>, IoError> list_directory(const std::string& directory) {
  std::vector<Entry> entries;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) {
    if (errno == ENOENT) return entries;  // vanished meanwhile
    return std::unexpected(os_error(errno));
  }
  std::optional<IoError> failure;
  while (const dirent* item = ::readdir(dir)) {
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    Entry entry{join(directory, name), {}, false};
    if (::stat(entry.path.c_str(), &entry.status) != 0) {
      if (errno == EACCES) {
        failure = os_error(EACCES);
        break;
      }
      if (errno != ENAMETOOLONG || ::fstatat(::dirfd(dir), item->d_name, &entry.status, 0) != 0) {
        continue;  // broken link, vanished entry, link loop
      }
      entry.too_long = true;
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  if (failure) return std::unexpected(*failure);
  return entries;
}

// The path of `path` below its walked directory.
std::string_view relative_path(std::string_view path, std::size_t relative_start) {
  std::string_view relative = path.substr(std::min(relative_start, path.size()));
  while (relative.starts_with('/')) relative.remove_prefix(1);
  return relative;
}

struct LaterPath {
  bool operator()(const WalkRoot& a, const WalkRoot& b) const {
    const std::strong_ordering order = compare_paths(a.path, b.path);
    return order == std::strong_ordering::greater ||
           (order == std::strong_ordering::equal && a.argument > b.argument);
  }
};

// A directory met only at paths too long to open, at the first of them.
struct Unopenable {
  std::string path;
  std::size_t argument;
};

}  // namespace

void walk_directories(const std::vector<WalkRoot>& roots, const PathExclusion& exclusion,
                      const FoundPath& found) {
  std::priority_queue<WalkRoot, std::vector<WalkRoot>, LaterPath> pending(roots.begin(),
                                                                          roots.end());
  std::set<DirectoryId> walked;
  std::map<DirectoryId, Unopenable> unopenable;
  while (!pending.empty()) {
    const WalkRoot next = pending.top();
    pending.pop();
    if (!walked.insert(next.id).second) continue;
    auto entries = list_directory(next.path);
    if (!entries) {
      found({next.path, entries.error()}, next.argument);
      continue;
    }
    for (Entry& entry : *entries) {
      const bool directory = S_ISDIR(entry.status.st_mode);
      if (exclusion.excludes(relative_path(entry.path, next.relative_start), directory)) continue;
      if (directory) {
        const DirectoryId id{entry.status.st_dev, entry.status.st_ino};
        if (walked.contains(id)) continue;
        if (entry.too_long) {
          auto [it, added] = unopenable.try_emplace(id, Unopenable{entry.path, next.argument});
          if (!added && compare_paths(entry.path, it->second.path) == std::strong_ordering::less) {
            it->second = {std::move(entry.path), next.argument};
          }
        } else {
          pending.push({std::move(entry.path), id, next.argument, next.relative_start});
        }
      } else if (S_ISREG(entry.status.st_mode)) {
        if (entry.too_long) {
          found({std::move(entry.path), os_error(ENAMETOOLONG)}, next.argument);
        } else if (detect_data_file_format(entry.path)) {
          found({std::move(entry.path), std::nullopt}, next.argument);
        }
      }
    }
  }
  for (auto& [id, directory] : unopenable) {
    if (!walked.contains(id)) {
      found({std::move(directory.path), os_error(ENAMETOOLONG)}, directory.argument);
    }
  }
}

}  // namespace seqvet
