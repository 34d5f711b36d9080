/*
 * Declares the check of one BED file, which turns its lines into a report.
 */
#pragma once

#include <string_view>

#include "diagnostics/file_report.h"
#include "input/lines/line_source.h"
#include "linters/check_options.h"

namespace seqvet {

FileReport lint_bed(std::string_view path, LineSource& source, const CheckOptions& options);

}  // namespace seqvet
