#pragma once

#include <expected>
#include <string>
#include <vector>

#include "cli/parse_support.h"
#include "diagnostics/rule_catalogue.h"

namespace CLI {
class App;
}

namespace seqvet {

// `seqvet rules [CODE...]`: the listing, or the explanations of the rules named.
struct RulesCommand {
  std::vector<const RuleInfo*> explain;  // empty: list every rule
};

// Adds the `rules` subcommand to `app`, the codes typed into `codes`.
CLI::App* define_rules_command(CLI::App& app, std::vector<std::string>& codes);

// The rules the typed codes or prefixes name, in the order typed, each once; a code that names no
// rule is a usage error.
std::expected<RulesCommand, ParseExit> to_rules_command(const std::vector<std::string>& codes);

}  // namespace seqvet
