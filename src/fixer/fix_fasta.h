#pragma once

#include <expected>

#include "fixer/fix_options.h"
#include "utils/io_error.h"

namespace seqvet {

class LineSource;
class FixWriter;

// Rewrites FASTA text: line ends and, with `clean_fasta`, sequence lines without white space and
// in upper case (header lines are kept). Returns the first read or write error.
[[nodiscard]] std::expected<void, IoError> fix_fasta(LineSource& source, FixWriter& writer,
                                                     bool fix_line_endings, bool clean_fasta,
                                                     FixStats& stats);

}  // namespace seqvet
