#pragma once

#include <string_view>

#include "diagnostics/file_format.h"
#include "diagnostics/file_report.h"
#include "input/line_source.h"
#include "linters/check_options.h"

namespace seqvet {

// Runs the linter of `format` over `source`, shown as `path`.
FileReport lint_as(FileFormat format, std::string_view path, LineSource& source,
                   const CheckOptions& options);

}  // namespace seqvet
