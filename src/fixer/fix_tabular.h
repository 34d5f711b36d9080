#pragma once

#include <expected>

#include "fixer/fix_options.h"
#include "utils/io_error.h"

namespace seqvet {

class LineSource;
class FixWriter;

// Rewrites a tab-separated file (VCF, BED, GFF3, GTF): line ends, records separated by white
// space instead of TABs, blank records, the naming style of the first column and, for VCF and
// BED with `options.sort`, the coordinate order of the records. The sequence section of a GFF3
// file (from its ##FASTA line, or from a first '>' line) is copied byte for byte. Returns the
// first read or write error.
[[nodiscard]] std::expected<void, IoError> fix_tabular(LineSource& source, FixWriter& writer,
                                                       const FixOptions& options, FixStats& stats,
                                                       bool is_vcf, bool is_bed,
                                                       bool is_gff3 = false);

}  // namespace seqvet
