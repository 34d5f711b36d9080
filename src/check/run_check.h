#pragma once

#include <expected>
#include <string>
#include <vector>

#include "check/collect_input_paths.h"
#include "diagnostics/check_summary.h"
#include "input/input_options.h"
#include "linters/check_options.h"
#include "linters/read_pair.h"

namespace seqvet {

// One file's report: its lint result, or the GLB002 report of a file that could not be opened.
// `pair`, when given, is the file's side of a pair of FASTQ files checked in step.
FileReport check_file(const std::string& path, const CheckOptions& options, InputOptions input = {},
                      ReadPairSide* pair = nullptr);

// Expands the inputs (the files of --pairs among them), loads the reference genome of
// --reference or --genome and checks every file on the worker pool, the files of a pair in step;
// reports stay in list order. Fails when an input does not exist, --pairs names a file twice, or
// the reference cannot be read.
[[nodiscard]] std::expected<CheckSummary, CheckError> run_check(
    const std::vector<std::string>& files, const CheckOptions& options);

}  // namespace seqvet
