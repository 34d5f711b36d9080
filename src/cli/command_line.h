#pragma once

#include <variant>

#include "cli/check_command.h"
#include "cli/fix_command.h"
#include "cli/merge_command.h"
#include "cli/parse_support.h"
#include "cli/rules_command.h"

namespace seqvet {

using ParsedCommand = std::variant<CheckCommand, FixCommand, RulesCommand, MergeCommand, ParseExit>;

// Parses the process arguments (argv[0] is the program name).
ParsedCommand parse_command_line(int argc, const char* const* argv);

}  // namespace seqvet
