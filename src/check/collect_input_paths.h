#pragma once

#include <expected>
#include <string>
#include <vector>

#include "check/input_path.h"

namespace seqvet {

struct CheckError {
  std::string text;
};

// Expands the FILES arguments: "-" (standard input), regular files, FIFOs and character devices
// as given; directories walked recursively (see walk_directories), taking the files whose format
// is recognised. Sorted component-wise and without duplicates. Fails with "path '{}' does not
// exist" for any other argument (a socket, a broken link, a missing path).
[[nodiscard]] std::expected<std::vector<InputPath>, CheckError> collect_input_paths(
    const std::vector<std::string>& arguments);

}  // namespace seqvet
