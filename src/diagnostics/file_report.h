#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/diagnostic.h"
#include "format/file_format.h"

namespace seqvet {

// The result for one checked file. `errors` and `warnings` always equal the counts of the
// diagnostics of each severity: diagnostics enter only through add().
struct FileReport {
  std::string path;  // raw path bytes
  std::optional<FileFormat> format;
  std::uint64_t errors = 0;
  std::uint64_t warnings = 0;
  std::vector<Diagnostic> diagnostics;
  std::uint64_t lines_scanned = 0;

  void add(Diagnostic diagnostic) {
    if (diagnostic.severity == Severity::Error) {
      ++errors;
    } else {
      ++warnings;
    }
    diagnostics.push_back(std::move(diagnostic));
  }
};

}  // namespace seqvet
