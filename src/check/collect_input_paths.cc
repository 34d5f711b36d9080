#include "check/collect_input_paths.h"

#include <dirent.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "check/path_order.h"
#include "format/detect_format.h"
#include "utils/path_text.h"

namespace seqvet {
namespace {

struct DirectoryId {
  dev_t device;
  ino_t inode;
  bool operator==(const DirectoryId&) const = default;
};

std::string join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

// Walks `directory`, whose identity is the last element of `ancestors`. Entries are listed first
// and the directory closed before descending, so deep trees do not hold one descriptor per level.
void walk(const std::string& directory, std::vector<DirectoryId>& ancestors,
          std::vector<std::string>& found) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      names.emplace_back(name);
    }
    ::closedir(dir);
  } else {
    return;  // unreadable: skipped silently
  }
  for (const auto& name : names) {
    std::string path = join(directory, name);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) continue;  // broken link, vanished entry, loop error
    if (S_ISDIR(st.st_mode)) {
      const DirectoryId id{st.st_dev, st.st_ino};
      if (std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end()) continue;
      ancestors.push_back(id);
      walk(path, ancestors, found);
      ancestors.pop_back();
    } else if (S_ISREG(st.st_mode)) {
      if (detect_format(path)) found.push_back(std::move(path));
    }
  }
}

}  // namespace

std::expected<std::vector<std::string>, CheckError> collect_input_paths(
    const std::vector<std::string>& arguments) {
  std::vector<std::string> paths;
  for (const auto& argument : arguments) {
    struct stat st;
    const bool exists = ::stat(argument.c_str(), &st) == 0;
    if (exists && S_ISREG(st.st_mode)) {
      paths.push_back(argument);
    } else if (exists && S_ISDIR(st.st_mode)) {
      std::vector<DirectoryId> ancestors{{st.st_dev, st.st_ino}};
      walk(argument, ancestors, paths);
    } else {
      return std::unexpected(
          CheckError{fmt::format("path '{}' does not exist", path_text(argument))});
    }
  }
  if (paths.size() > 1) {
    std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
      return compare_paths(a, b) == std::strong_ordering::less;
    });
    paths.erase(std::unique(paths.begin(), paths.end(), same_path_components), paths.end());
  }
  return paths;
}

}  // namespace seqvet
