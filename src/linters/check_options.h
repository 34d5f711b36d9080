#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/file_format.h"
#include "diagnostics/rule_selection.h"
#include "utils/chr/chr_style.h"

namespace seqvet {

// The options of one check run, shared read-only by every worker.
struct CheckOptions {
  std::uint64_t max_errors = 50;
  std::optional<FileFormat> format;
  std::optional<ChrStyle> chr_style;
  bool quiet = false;
  RuleSelection rules;    // findings of other rules are neither reported nor counted
  unsigned threads = 0;   // workers; 0: one per processor
  bool progress = false;  // show a progress line on standard error during a long run
  // Patterns of paths below a walked directory that the walk leaves out (--exclude).
  std::vector<std::string> exclude;
};

}  // namespace seqvet
