#pragma once

#include <cstdio>
#include <expected>
#include <string>

#include "utils/io_error.h"

namespace seqvet {

// The listing of every catalogue row (heading, then an entry line with the code, the format, the
// severity and the title, the indented description and an empty line per rule), styled with escape
// sequences when `color` is true.
std::string rule_index_text(bool color);

// Writes the listing with the process-wide colour switch and flushes `out`. Returns the first
// write error; nothing more is written after it.
[[nodiscard]] std::expected<void, IoError> print_rule_index(std::FILE* out);

}  // namespace seqvet
