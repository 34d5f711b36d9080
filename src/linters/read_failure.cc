#include "linters/read_failure.h"

#include <fmt/format.h>

namespace seqvet {

Diagnostic read_failure_diagnostic(std::string_view path, std::uint64_t line_number,
                                   const IoError& error) {
  Diagnostic d;
  d.code = "GLB002";
  d.severity = Severity::Error;
  d.message = fmt::format("Failed to read file: {}", error.text);
  d.file_path = std::string(path);
  d.line_number = line_number;
  d.help =
      "Check that the file is readable and, if compressed, that the gzip data is not corrupt or "
      "truncated";
  d.auto_fixable = false;
  return d;
}

}  // namespace seqvet
