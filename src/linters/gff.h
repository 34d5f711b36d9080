#pragma once

#include <string_view>

#include "diagnostics/file_format.h"
#include "diagnostics/file_report.h"
#include "input/lines/line_source.h"
#include "linters/check_options.h"

namespace seqvet {

// Lints GFF3 and GTF alike; `format` (Gff3 or Gtf) names the report's format, and in GTF start
// and stop codons may carry a frame as CDS features do.
FileReport lint_gff(std::string_view path, LineSource& source, const CheckOptions& options,
                    FileFormat format);

}  // namespace seqvet
