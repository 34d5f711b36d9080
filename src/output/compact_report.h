#pragma once

#include <cstdio>
#include <expected>
#include <string>

#include "diagnostics/diagnostic.h"
#include "utils/io_error.h"

namespace seqvet {

// One unstyled line, "calls.vcf:12:5: [EVCF003] message\n"; column 1 when the rule knows none.
// CR and LF in the path and the message are shown escaped, so each finding stays one line; with
// `escape_controls` (the report goes to a terminal) every control character is.
std::string compact_diagnostic(const Diagnostic& diagnostic, bool escape_controls = false);

// Writes the line, escaping controls when standard output is a terminal.
[[nodiscard]] std::expected<void, IoError> write_compact_diagnostic(std::FILE* out,
                                                                    const Diagnostic& diagnostic);

}  // namespace seqvet
