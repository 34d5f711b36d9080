#pragma once

#include <cstdio>
#include <expected>

#include "check/output_format.h"
#include "diagnostics/check_summary.h"
#include "utils/io_error.h"

namespace seqvet {

// How the report of a run is printed and judged.
struct ReportChoice {
  OutputFormat format = OutputFormat::Text;
  bool statistics = false;  // per-rule counts instead of the findings (text, or JSON with json)
  bool quiet = false;       // nothing printed; only the status
  bool strict = false;      // warnings also make the status 1
};

// The exit status of a run: 1 when any error was found (with `strict`, any warning too), else 0.
int check_status(const CheckSummary& summary, bool strict);

// Prints the report of a finished run on `out` (nothing with `quiet`) and returns the run's exit
// status. Colour and the escaping of control characters for a terminal apply only when `out` is
// standard output. Rendering stops at the first write that fails. A closed pipe (EPIPE) ends the
// report silently with the status of the findings, as command-line tools do under `| head`; any
// other failure (a full disk, an I/O error) is returned, for the run to fail.
[[nodiscard]] std::expected<int, IoError> print_check_report(const CheckSummary& summary,
                                                             const ReportChoice& choice,
                                                             std::FILE* out = stdout);

}  // namespace seqvet
