#pragma once

#include <expected>
#include <string>
#include <vector>

#include "check/input_path.h"
#include "check/path_exclusion.h"

namespace seqvet {

struct CheckError {
  std::string text;
};

// Expands the FILES arguments: "-" (standard input), regular files, FIFOs and character devices
// as given; directories walked recursively (see walk_directories), taking the data files whose
// format is recognised and that `exclusion` does not name. Sorted component-wise and without
// duplicates. A path that exists but cannot be reached (no permission) is taken with its error,
// to be reported as a read failure. Fails with "path '{}' does not exist" for any other argument
// (a socket, a broken link, a missing path).
[[nodiscard]] std::expected<std::vector<InputPath>, CheckError> collect_input_paths(
    const std::vector<std::string>& arguments, const PathExclusion& exclusion = {});

}  // namespace seqvet
