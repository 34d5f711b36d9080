#pragma once

#include <string_view>

#include "diagnostics/rule_selection.h"
#include "linters/check_options.h"

namespace seqvet {

// The rules a run applies to the file `path` (as the run was given it): the run's selection,
// narrowed by each per-path section that matches the file. Standard input ("-") matches none.
RuleSelection rules_for_path(std::string_view path, const CheckOptions& options);

// Whether `relative` (a path below a base directory, '/'-separated, without "." or "..") or one of
// the directories it lies in matches `glob` as an --exclude pattern would.
bool path_rules_match(std::string_view glob, std::string_view relative);

}  // namespace seqvet
