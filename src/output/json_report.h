#pragma once

#include <cstdio>
#include <expected>
#include <string>

#include "diagnostics/check_summary.h"
#include "utils/io_error.h"

namespace seqvet {

// The whole summary as one pretty-printed JSON document ending in a line feed. Fails with
// "path contains invalid UTF-8 characters" when a report or diagnostic path is not valid UTF-8.
[[nodiscard]] std::expected<std::string, std::string> render_json_report(
    const CheckSummary& summary);

// Renders the document and writes it in one call, so a reader sees all of it or nothing. On a
// render failure nothing is written and the error carries the render message.
[[nodiscard]] std::expected<void, IoError> write_json_report(std::FILE* out,
                                                             const CheckSummary& summary);

}  // namespace seqvet
