#pragma once

#include <expected>
#include <string>

#include "check/check_options.h"
#include "diagnostics/file_report.h"
#include "input/input_options.h"
#include "utils/io_error.h"

namespace seqvet {

// Chooses the file's format (forced, else detected), reports an unknown format as GLB004 and
// runs the linter of the format, reading the file as `input` says. The error is a failure to
// open the file for linting.
[[nodiscard]] std::expected<FileReport, IoError> lint_file(const std::string& path,
                                                           const CheckOptions& options,
                                                           InputOptions input = {});

// The one-diagnostic report of a file whose format is unknown.
FileReport unknown_format_report(const std::string& path);

}  // namespace seqvet
