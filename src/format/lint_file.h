#pragma once

#include <expected>
#include <string>

#include "diagnostics/file_report.h"
#include "input/input_options.h"
#include "input/lines/line_source.h"
#include "linters/check_options.h"
#include "linters/read_pair.h"
#include "utils/io_error.h"

namespace seqvet {

// Chooses the file's format (forced, else detected), reports an unknown format as GLB004 and
// runs the linter of the format, reading the file as `input` says. The file is opened once. The
// error is a failure to open the file for linting.
[[nodiscard]] std::expected<FileReport, IoError> lint_file(const std::string& path,
                                                           const CheckOptions& options,
                                                           InputOptions input = {},
                                                           ReadPairSide* pair = nullptr);

// The same for an input already opened as `source` (or that failed to open with its error), shown
// as `path`: the format is forced, else named by `path`, else read from the first lines.
[[nodiscard]] std::expected<FileReport, IoError> lint_input(
    const std::string& path, std::expected<LineSource, IoError> source, const CheckOptions& options,
    ReadPairSide* pair = nullptr);

// The one-finding report of a file whose format is unknown.
FileReport unknown_format_report(const std::string& path, const CheckOptions& options);

}  // namespace seqvet
