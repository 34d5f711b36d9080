#pragma once

#include <expected>

#include "check/output_format.h"
#include "diagnostics/check_summary.h"
#include "utils/io_error.h"

namespace seqvet {

// Prints the report of a finished run on standard output (nothing with `quiet`) and returns the
// run's exit status: 1 when any error was found (with `strict`, any warning too), else 0. Rendering
// stops at the first write that fails. A closed pipe (EPIPE) ends the report silently with the
// status of the findings, as command-line tools do under `| head`; any other failure (a full disk,
// an I/O error) is returned, for the run to fail.
[[nodiscard]] std::expected<int, IoError> print_check_report(const CheckSummary& summary,
                                                             OutputFormat format, bool quiet,
                                                             bool strict = false);

}  // namespace seqvet
