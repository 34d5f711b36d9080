#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/file_format.h"
#include "diagnostics/rule_selection.h"
#include "utils/chr/chr_style.h"

namespace seqvet {

// Rules narrowed for some files (a [[per-path]] section of a configuration file): a file whose path
// below `base` matches `glob` (gitignore-like, as --exclude), or lies in a directory that does, is
// checked only for the rules that both the run's selection and `rules` allow.
struct PathRules {
  std::string base;  // an absolute directory
  std::string glob;
  RuleSelection rules;
};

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
  std::vector<PathRules> per_path;
};

}  // namespace seqvet
