#pragma once

#include <cstdint>

#include "diagnostics/report_builder.h"
#include "utils/io_error.h"

namespace seqvet {

// The one builder of GLB002: a file that could not be read, on `line_number` (0 when it could not
// be opened).
void add_read_failure(ReportBuilder& findings, std::uint64_t line_number, const IoError& error);

}  // namespace seqvet
