#pragma once

#include <expected>
#include <string>

#include "utils/io_error.h"

namespace seqvet {

// The path that the symbolic links at `path` lead to, link after link (a relative target taken
// from its link's directory); `path` itself when it is no link. The last path may not exist yet.
// Fails only on a loop (more than 40 links).
[[nodiscard]] std::expected<std::string, IoError> link_target(const std::string& path);

}  // namespace seqvet
