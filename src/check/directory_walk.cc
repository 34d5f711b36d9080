#include "check/directory_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <compare>
#include <map>
#include <queue>
#include <set>
#include <string_view>
#include <utility>

#include "check/path_order.h"
#include "format/detect_format.h"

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
// whose path is too long is looked up relative to it). Entries whose status cannot be read are
// left out. The directory is closed before its subdirectories are walked, so deep trees do not
// hold one descriptor per level.
std::vector<Entry> list_directory(const std::string& directory) {
  std::vector<Entry> entries;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return entries;  // unreadable: skipped silently
  while (const dirent* item = ::readdir(dir)) {
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    Entry entry{join(directory, name), {}, false};
    if (::stat(entry.path.c_str(), &entry.status) != 0) {
      if (errno != ENAMETOOLONG || ::fstatat(::dirfd(dir), item->d_name, &entry.status, 0) != 0) {
        continue;  // broken link, vanished entry, link loop
      }
      entry.too_long = true;
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  return entries;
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

void walk_directories(const std::vector<WalkRoot>& roots, const FoundPath& found) {
  std::priority_queue<WalkRoot, std::vector<WalkRoot>, LaterPath> pending(roots.begin(),
                                                                          roots.end());
  std::set<DirectoryId> walked;
  std::map<DirectoryId, Unopenable> unopenable;
  while (!pending.empty()) {
    const WalkRoot next = pending.top();
    pending.pop();
    if (!walked.insert(next.id).second) continue;
    for (Entry& entry : list_directory(next.path)) {
      if (S_ISDIR(entry.status.st_mode)) {
        const DirectoryId id{entry.status.st_dev, entry.status.st_ino};
        if (walked.contains(id)) continue;
        if (entry.too_long) {
          auto [it, added] = unopenable.try_emplace(id, Unopenable{entry.path, next.argument});
          if (!added && compare_paths(entry.path, it->second.path) == std::strong_ordering::less) {
            it->second = {std::move(entry.path), next.argument};
          }
        } else {
          pending.push({std::move(entry.path), id, next.argument});
        }
      } else if (S_ISREG(entry.status.st_mode)) {
        if (entry.too_long) {
          found({std::move(entry.path), os_error(ENAMETOOLONG)}, next.argument);
        } else if (detect_format(entry.path)) {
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
