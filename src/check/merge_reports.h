#pragma once

#include <expected>
#include <string>
#include <vector>

#include "diagnostics/check_summary.h"
#include "utils/io_error.h"

namespace seqvet {

// The JSON reports of several check runs (one per file, as a workflow engine scatters them) as the
// summary one run over all their files gives: the file reports in the order that run lists its
// files (whatever the order of the reports), each file once, the totals summed, the times summed
// (the time spent checking, not the wall time of the whole). A report that cannot be read, or is
// not a report of this program, fails the merge with a text that names it.
[[nodiscard]] std::expected<CheckSummary, IoError> merge_json_reports(
    const std::vector<std::string>& paths);

}  // namespace seqvet
