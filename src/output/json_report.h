#pragma once

#include <cstdio>
#include <expected>
#include <string>

#include "diagnostics/check_summary.h"
#include "utils/io_error.h"

namespace seqvet {

// The whole summary as one pretty-printed JSON document ending in a line feed. Texts that are not
// valid UTF-8, paths included, are written with each invalid sequence replaced by U+FFFD, as the
// text reports show them, so the document is always produced.
std::string render_json_report(const CheckSummary& summary);

// Writes the document as it is rendered, in pieces, so that the report of a million findings is
// never held whole. Rendering cannot fail, so a reader sees the whole document unless a write
// fails; the first failed write stops it and is returned, and the run then fails.
[[nodiscard]] std::expected<void, IoError> write_json_report(std::FILE* out,
                                                             const CheckSummary& summary);

}  // namespace seqvet
