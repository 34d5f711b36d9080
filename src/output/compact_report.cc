#include "output/compact_report.h"

#include <fmt/format.h>

#include "output/write_all.h"
#include "utils/path_text.h"

namespace seqvet {

std::string compact_diagnostic(const Diagnostic& diagnostic) {
  return fmt::format("{}:{}:{}: [{}{}] {}\n", path_text(diagnostic.file_path),
                     diagnostic.line_number, diagnostic.col_number.value_or(1),
                     diagnostic.severity == Severity::Error ? 'E' : 'W', diagnostic.code,
                     diagnostic.message);
}

std::expected<void, IoError> write_compact_diagnostic(std::FILE* out,
                                                      const Diagnostic& diagnostic) {
  return write_all(out, compact_diagnostic(diagnostic));
}

}  // namespace seqvet
