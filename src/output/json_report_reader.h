#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "diagnostics/check_summary.h"

namespace seqvet {

// The summary a JSON report of `seqvet check` holds, as the run that wrote it had it: rendering it
// again gives the same document. Fails, saying where and why, when `text` is not such a report: not
// JSON, a key missing or unknown, a rule code this program does not know, or counts that do not
// add up.
[[nodiscard]] std::expected<CheckSummary, std::string> read_json_report(std::string_view text);

}  // namespace seqvet
