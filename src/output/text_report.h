#pragma once

#include <cstdio>
#include <expected>
#include <string>

#include "diagnostics/check_summary.h"
#include "diagnostics/diagnostic.h"
#include "utils/io_error.h"

namespace seqvet {

// The compiler-style block of one diagnostic: header, location, the offending line with a gutter
// and carets when the line is known, the help line, and an empty line. Styled when `color`. With
// `escape_controls` (the report goes to a terminal) control characters of the message, the path
// and the line content are shown escaped, so file contents cannot drive the terminal.
std::string text_diagnostic(const Diagnostic& diagnostic, bool color, bool escape_controls = false);

// "✔ Success: Checked 3 files in 0.02s. All clean!" when nothing was found, otherwise
// "Checked 1 file: 0 errors, 2 warnings in 0.00s"; ends with a line feed.
std::string text_summary(const CheckSummary& summary, bool color);

// Write the pieces above with the process-wide colour switch, escaping controls when standard
// output is a terminal.
[[nodiscard]] std::expected<void, IoError> write_text_diagnostic(std::FILE* out,
                                                                 const Diagnostic& diagnostic);
[[nodiscard]] std::expected<void, IoError> write_text_summary(std::FILE* out,
                                                              const CheckSummary& summary);

}  // namespace seqvet
