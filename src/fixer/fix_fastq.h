#pragma once

#include <expected>

#include "fixer/fix_options.h"
#include "utils/io_error.h"

namespace seqvet {

class LineSource;
class FixWriter;

// Rewrites FASTQ bytes in records of four lines: CR LF ends become LF (with
// `fix_line_endings`), a missing final LF is added, and an incomplete last record is dropped
// (with `strip_incomplete_fastq`). Returns the first read or write error.
[[nodiscard]] std::expected<void, IoError> fix_fastq(LineSource& source, FixWriter& writer,
                                                     bool fix_line_endings,
                                                     bool strip_incomplete_fastq, FixStats& stats);

}  // namespace seqvet
