#pragma once

#include <cstdint>
#include <vector>

#include "diagnostics/file_report.h"

namespace seqvet {

// The result of one check run; reports are in the order of the sorted input list.
struct CheckSummary {
  std::uint64_t files_checked = 0;
  std::uint64_t total_errors = 0;
  std::uint64_t total_warnings = 0;
  std::vector<FileReport> file_reports;
  double elapsed_seconds = 0.0;
};

}  // namespace seqvet
