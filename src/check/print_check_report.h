#pragma once

#include "check/output_format.h"
#include "diagnostics/check_summary.h"

namespace seqvet {

// Prints the report of a finished run on standard output (nothing with `quiet`) and returns the
// run's exit status: 1 when any error was found, else 0. Write failures are ignored.
int print_check_report(const CheckSummary& summary, OutputFormat format, bool quiet);

}  // namespace seqvet
