#pragma once

#include <expected>
#include <string>

#include "utils/io_error.h"

namespace seqvet {

// The whole content of the file at `path` (a small file: a report, a configuration).
[[nodiscard]] std::expected<std::string, IoError> read_whole_file(const std::string& path);

}  // namespace seqvet
