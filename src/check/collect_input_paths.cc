#include "check/collect_input_paths.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "check/directory_walk.h"
#include "check/path_order.h"
#include "input/input_file.h"
#include "utils/path_text.h"

namespace seqvet {
namespace {

struct Collected {
  InputPath input;
  std::size_t argument;  // of equal paths, the one from the earliest argument is kept
};

}  // namespace

std::expected<std::vector<InputPath>, CheckError> collect_input_paths(
    const std::vector<std::string>& arguments, const PathExclusion& exclusion) {
  std::vector<Collected> collected;
  std::vector<WalkRoot> directories;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == kStandardInputArgument) {
      collected.push_back({{argument, std::nullopt, true}, i});
      continue;
    }
    struct stat st;
    const bool exists = ::stat(argument.c_str(), &st) == 0;
    if (!exists && errno == EACCES) {
      collected.push_back({{argument, os_error(EACCES)}, i});
      continue;
    }
    // A pipe or a device named on the command line is read like a file, once (the walk skips
    // them: opening a FIFO nobody writes to would block it).
    if (exists && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
      collected.push_back({{argument, std::nullopt}, i});
    } else if (exists && S_ISDIR(st.st_mode)) {
      directories.push_back({argument, {st.st_dev, st.st_ino}, i});
    } else {
      return std::unexpected(
          CheckError{fmt::format("path '{}' does not exist", path_text(argument))});
    }
  }
  walk_directories(directories, exclusion, [&](InputPath found, std::size_t argument) {
    collected.push_back({std::move(found), argument});
  });

  std::stable_sort(collected.begin(), collected.end(), [](const Collected& a, const Collected& b) {
    const std::strong_ordering order = compare_paths(a.input.path, b.input.path);
    return order == std::strong_ordering::less ||
           (order == std::strong_ordering::equal && a.argument < b.argument);
  });
  std::vector<InputPath> paths;
  paths.reserve(collected.size());
  for (auto& c : collected) {
    if (!paths.empty() && same_path_components(paths.back().path, c.input.path)) continue;
    paths.push_back(std::move(c.input));
  }
  return paths;
}

}  // namespace seqvet
