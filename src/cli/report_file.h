#pragma once

#include <expected>
#include <string>

#include "check/print_check_report.h"
#include "diagnostics/check_summary.h"
#include "utils/io_error.h"

namespace seqvet {

// Prints the report into the file `path` as print_check_report prints it (plain, without colour):
// written into a new file beside it and renamed onto it when complete, so a reader sees the old
// file or the whole new one, never a part. The new file gets the mode a plain create would give.
// With `quiet` nothing is written. Returns the run's exit status, or the failure.
[[nodiscard]] std::expected<int, IoError> write_report_file(const std::string& path,
                                                            const CheckSummary& summary,
                                                            const ReportChoice& choice);

}  // namespace seqvet
