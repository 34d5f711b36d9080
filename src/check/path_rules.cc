/*
 * Narrows a run's rule selection for one file by intersecting it with the rules of each per-path
 * section whose glob matches the file's path, taken lexically below that section's base.
 */
#include "check/path_rules.h"

#include <filesystem>
#include <string>

#include "check/path_exclusion.h"
#include "input/input_file.h"

namespace seqvet {

bool path_rules_match(std::string_view glob, std::string_view relative) {
  const PathExclusion pattern({std::string(glob)});
  if (pattern.excludes(relative, false)) return true;
  // Tries each parent directory from the top: "legacy/x/a.bed" asks about "legacy", then
  // "legacy/x", flagged as directories so that "legacy/" can match.
  for (std::size_t slash = relative.find('/'); slash != std::string_view::npos;
       slash = relative.find('/', slash + 1)) {
    if (pattern.excludes(relative.substr(0, slash), true)) return true;
  }
  return false;
}

RuleSelection rules_for_path(std::string_view path, const CheckOptions& options) {
  if (options.per_path.empty() || path == kStandardInputArgument) return options.rules;
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path absolute = fs::absolute(fs::path(std::string(path)), error).lexically_normal();
  if (error) return options.rules;
  RuleSelection rules = options.rules;
  for (const PathRules& section : options.per_path) {
    const fs::path below = absolute.lexically_relative(fs::path(section.base).lexically_normal());
    // A leading ".." means the file lies outside this base.
    if (below.empty() || *below.begin() == "..") continue;
    if (path_rules_match(section.glob, below.generic_string())) rules = rules & section.rules;
  }
  return rules;
}

}  // namespace seqvet
