/*
 * Renders a finding as one plain line by formatting the position, severity letter and rule code
 * between the escaped path and the escaped message, and hands the finished line to write_all in
 * one call.
 */
#include "output/compact_report.h"

#include <fmt/format.h>

#include "output/escape_controls.h"
#include "output/style.h"
#include "output/write_all.h"
#include "utils/path_text.h"

namespace seqvet {

std::string compact_diagnostic(const Diagnostic& diagnostic, bool escape_controls) {
  const ControlEscape escape =
      escape_controls ? ControlEscape::Controls : ControlEscape::LineBreaks;
  std::string out;
  // path_text runs first because append_escaped needs valid UTF-8: a stray 0xFE byte in a path
  // arrives here as U+FFFD.
  append_escaped(out, path_text(diagnostic.file_path), escape);
  fmt::format_to(std::back_inserter(out), ":{}:{}: [{}{}] ", diagnostic.line_number,
                 diagnostic.col_number.value_or(1),
                 diagnostic.severity == Severity::Error ? 'E' : 'W', diagnostic.code());
  append_escaped(out, diagnostic.message.text(), escape);
  out += '\n';
  return out;
}

std::expected<void, IoError> write_compact_diagnostic(std::FILE* out,
                                                      const Diagnostic& diagnostic) {
  return write_all(out, compact_diagnostic(diagnostic, stdout_is_terminal()));
}

}  // namespace seqvet
