/*
 * Declares the entry point that lints one VCF source and returns its report.
 */
#pragma once

#include <string_view>

#include "check/check_options.h"
#include "diagnostics/file_report.h"
#include "input/line_source.h"

namespace seqvet {

FileReport lint_vcf(std::string_view path, LineSource& source, const CheckOptions& options);

}  // namespace seqvet
