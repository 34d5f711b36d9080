#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "fixer/fix_options.h"
#include "fixer/fix_writer.h"
#include "input/lines/line_source.h"
#include "utils/io_error.h"

namespace seqvet {

// The text of one raw line as the tab-separated and FASTA fixers write it: the LF removed, a CR
// before it removed too (and counted in `stats.crlf_lines`) when `fix_line_endings` is set, and
// each invalid UTF-8 sequence replaced by U+FFFD. The view points into `raw` or, when the bytes
// were not valid UTF-8, into `decoded`; it is valid until either changes. `known_ascii` skips the
// UTF-8 check for a line already known to be ASCII.
std::string_view line_text(std::string_view raw, bool fix_line_endings, bool known_ascii,
                           FixStats& stats, std::string& decoded);

// Reads the next line of `source`, notes its bytes with `writer` (which compares the output with
// them), counts it in `stats.lines_read` and returns its line_text; nothing at the end of the
// input. The view is valid until the next read or until `decoded` changes.
std::expected<std::optional<std::string_view>, IoError> next_line_text(LineSource& source,
                                                                       FixWriter& writer,
                                                                       bool fix_line_endings,
                                                                       FixStats& stats,
                                                                       std::string& decoded);

// Copies the rest of `source` to `writer` byte for byte, noting and counting each line.
[[nodiscard]] std::expected<void, IoError> copy_rest(LineSource& source, FixWriter& writer,
                                                     FixStats& stats);

}  // namespace seqvet
