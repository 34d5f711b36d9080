#pragma once

#include <optional>
#include <string>

#include "utils/io_error.h"

namespace seqvet {

// One file to check.
struct InputPath {
  std::string path;  // "-" for standard input
  // Set when a directory walk found the entry but cannot open it by its path (the path is too
  // long): the entry is reported with this error instead of being skipped.
  std::optional<IoError> open_error;
  bool standard_input = false;  // read descriptor 0, not `path`
};

}  // namespace seqvet
