#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "diagnostics/check_summary.h"
#include "diagnostics/rule_catalogue.h"

namespace seqvet {

// How many findings of one rule a run reported.
struct RuleCount {
  const RuleInfo* rule = nullptr;
  std::uint64_t count = 0;
};

// The rules with findings, most findings first; rules with equal counts in catalogue order.
std::vector<RuleCount> count_findings_by_rule(const CheckSummary& summary);

// One line per rule: the count (right-aligned), the code, the rule's severity and its title, in
// columns; styled with escape sequences when `color` is true. Nothing when there are no counts.
std::string statistics_text(std::span<const RuleCount> counts, bool color);

// The counts as a JSON array of objects with "code", "count", "severity" ("Error" or "Warning",
// as in the JSON report), "title" and "auto_fixable"; ends in a line feed.
std::string statistics_json(std::span<const RuleCount> counts);

}  // namespace seqvet
