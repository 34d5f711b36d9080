#pragma once

#include <string_view>

#include "check/check_options.h"
#include "diagnostics/file_report.h"
#include "format/file_format.h"
#include "input/line_source.h"

namespace seqvet {

// Lints GFF3 and GTF alike; `format` (Gff3 or Gtf) names the report's format, and in GTF start
// and stop codons may carry a frame as CDS features do.
FileReport lint_gff(std::string_view path, LineSource& source, const CheckOptions& options,
                    FileFormat format);

}  // namespace seqvet
