#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "diagnostics/severity.h"

namespace seqvet {

// One finding. Owns all its texts; never changed once it is in a report.
struct Diagnostic {
  std::string code;
  Severity severity = Severity::Error;
  std::string message;
  std::string file_path;  // raw path bytes as the run was given them (may be invalid UTF-8)
  std::uint64_t line_number = 0;
  std::optional<std::uint64_t> col_number;
  std::optional<std::string> line_content;
  std::optional<std::string> help;
  bool auto_fixable = false;
};

}  // namespace seqvet
