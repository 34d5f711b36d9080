/*
 * Defines the `rules` subcommand and resolves the typed codes or prefixes to catalogue rows. The
 * result holds pointers into RULE_CATALOGUE, not copies.
 */
#include "cli/rules_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "diagnostics/rule_selection.h"

namespace seqvet {

CLI::App* define_rules_command(CLI::App& app, std::vector<std::string>& codes) {
  CLI::App* rules = app.add_subcommand("rules", "List all available linter rules and error codes");
  rules
      ->add_option("CODES", codes,
                   "Explain these rules: codes or prefixes (VCF003, BED); without any, list all")
      ->type_name("CODES");
  return rules;
}

std::expected<RulesCommand, ParseExit> to_rules_command(const std::vector<std::string>& codes) {
  RulesCommand command;
  for (const std::string& item : list_items(codes)) {
    const RuleBits bits = rules_matching(item);
    if (bits.none()) return std::unexpected(usage_error("error: " + unknown_rule_message(item)));
    // Bit i stands for catalogue row i, so one prefix adds its rules in catalogue order. The
    // search drops repeats: "VCF003,VCF" puts VCF003 first, then the other VCF rules without it.
    for (std::size_t i = 0; i < RULE_CATALOGUE.size(); ++i) {
      const RuleInfo* rule = &RULE_CATALOGUE[i];
      if (bits.test(i) && std::ranges::find(command.explain, rule) == command.explain.end()) {
        command.explain.push_back(rule);
      }
    }
  }
  return command;
}

}  // namespace seqvet
