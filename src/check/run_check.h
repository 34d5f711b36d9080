#pragma once

#include <expected>
#include <string>
#include <vector>

#include "check/collect_input_paths.h"
#include "diagnostics/check_summary.h"
#include "input/input_options.h"
#include "linters/check_options.h"

namespace seqvet {

// One file's report: its lint result, or the GLB002 report of a file that could not be opened.
FileReport check_file(const std::string& path, const CheckOptions& options,
                      InputOptions input = {});

// Expands the inputs and checks every file on the worker pool; reports stay in list order.
[[nodiscard]] std::expected<CheckSummary, CheckError> run_check(
    const std::vector<std::string>& files, const CheckOptions& options);

}  // namespace seqvet
