#pragma once

#include <expected>

#include "fixer/fix_options.h"
#include "utils/io_error.h"

namespace seqvet {

class LineSource;
class FixWriter;

// Rewrites FASTQ bytes in records of four lines, read as the linter reads them: an empty line
// where a record would start is dropped (counted in `removed_blank_lines`), CR LF ends become LF
// (with `fix_line_endings`), a missing final LF is added, and an incomplete last record is dropped
// (with `strip_incomplete_fastq`). Fails without cutting anything when a record's line 1 does not
// begin with "@" or its line 3 with "+" (the records are misaligned), naming that line; otherwise
// returns the first read or write error.
[[nodiscard]] std::expected<void, IoError> fix_fastq(LineSource& source, FixWriter& writer,
                                                     bool fix_line_endings,
                                                     bool strip_incomplete_fastq, FixStats& stats);

}  // namespace seqvet
