#include "diagnostics/rule_selection.h"

#include <fmt/format.h>

namespace seqvet {

RuleBits rules_matching(std::string_view item) {
  RuleBits bits;
  if (item.empty()) return bits;
  for (std::size_t i = 0; i < RULE_CATALOGUE.size(); ++i) {
    if (RULE_CATALOGUE[i].code.starts_with(item)) bits.set(i);
  }
  return bits;
}

std::string unknown_rule_message(std::string_view item) {
  if (rules_matching(item).any()) return {};
  // The codes as ranges per format tag: VCF001-VCF009, FQ001-FQ006, ...
  std::string ranges;
  for (std::size_t i = 0; i < RULE_CATALOGUE.size();) {
    const std::string_view first = RULE_CATALOGUE[i].code;
    const std::string_view tag = first.substr(0, first.size() - 3);
    std::size_t last = i;
    while (last + 1 < RULE_CATALOGUE.size() && RULE_CATALOGUE[last + 1].code.starts_with(tag) &&
           RULE_CATALOGUE[last + 1].code.size() == first.size()) {
      ++last;
    }
    if (!ranges.empty()) ranges += ", ";
    ranges += fmt::format("{}-{}", first, RULE_CATALOGUE[last].code);
    i = last + 1;
  }
  return fmt::format(
      "'{}' is not a rule code or a prefix of one; valid codes: {} (a prefix such as BED or "
      "GLB00 selects every code it begins; `seqvet rules` lists them)",
      item, ranges);
}

std::expected<RuleSelection, std::string> RuleSelection::from_lists(
    const std::vector<std::string>& select, const std::vector<std::string>& ignore) {
  RuleSelection selection;
  if (!select.empty()) selection.bits_.reset();
  for (const std::string& item : select) {
    const RuleBits bits = rules_matching(item);
    if (bits.none()) return std::unexpected(unknown_rule_message(item));
    selection.bits_ |= bits;
  }
  for (const std::string& item : ignore) {
    const RuleBits bits = rules_matching(item);
    if (bits.none()) return std::unexpected(unknown_rule_message(item));
    selection.bits_ &= ~bits;
  }
  selection.all_ = selection.bits_.all();
  return selection;
}

}  // namespace seqvet
