#pragma once

#include <expected>
#include <string_view>

#include "utils/io_error.h"

namespace seqvet {

// Writes every byte to `fd`, retrying interrupted and short writes.
[[nodiscard]] std::expected<void, IoError> write_all(int fd, std::string_view bytes);

}  // namespace seqvet
