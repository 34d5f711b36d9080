/*
 * Turns an I/O error into a GLB002 finding of error severity, with the error's own text in the
 * message and fixed advice as the help.
 */
#include "linters/read_failure.h"

namespace seqvet {

void add_read_failure(ReportBuilder& findings, std::uint64_t line_number, const IoError& error) {
  findings.add({.rule = rule("GLB002"),
                .severity = Severity::Error,
                .line = line_number,
                .help = "Check that the file is readable and, if compressed, that the gzip data "
                        "is not corrupt or truncated"},
               line_number, "Failed to read file: {}", error.text);
}

}  // namespace seqvet
