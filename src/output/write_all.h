#pragma once

#include <cstdio>
#include <expected>
#include <string_view>

#include "utils/io_error.h"

namespace seqvet {

// Writes `bytes` to `out` in one call; a short write becomes the system error it left in errno.
[[nodiscard]] std::expected<void, IoError> write_all(std::FILE* out, std::string_view bytes);

}  // namespace seqvet
