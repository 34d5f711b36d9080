#pragma once

#include <string_view>

#include "diagnostics/file_report.h"
#include "input/lines/line_source.h"
#include "linters/check_options.h"
#include "linters/read_pair.h"

namespace seqvet {

// `pair`, when given, is this file's side of a pair of files checked in step.
FileReport lint_fastq(std::string_view path, LineSource& source, const CheckOptions& options,
                      ReadPairSide* pair = nullptr);

}  // namespace seqvet
