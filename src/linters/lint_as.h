#pragma once

#include <string_view>

#include "diagnostics/file_format.h"
#include "diagnostics/file_report.h"
#include "input/lines/line_source.h"
#include "linters/check_options.h"
#include "linters/read_pair.h"

namespace seqvet {

// Runs the linter of `format` over `source`, shown as `path`. `pair`, when given, is the file's
// side of a pair of FASTQ files checked in step; a file of another format leaves it unused.
FileReport lint_as(FileFormat format, std::string_view path, LineSource& source,
                   const CheckOptions& options, ReadPairSide* pair = nullptr);

}  // namespace seqvet
