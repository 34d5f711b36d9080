#pragma once

#include <cstdio>
#include <expected>
#include <span>
#include <string>

#include "diagnostics/rule_catalogue.h"
#include "utils/io_error.h"

namespace seqvet {

// What `seqvet rules CODE` prints for one rule: its code and title, format, severity, whether and
// how `fix` repairs it, its description and, where one exists, an example line with what `fix`
// makes of it. Styled with escape sequences when `color` is true. Ends in a line feed.
std::string rule_explanation_text(const RuleInfo& rule, bool color);

// Writes the explanations of `rules`, an empty line between two, with the process-wide colour
// switch, and flushes `out`. Returns the first write error.
[[nodiscard]] std::expected<void, IoError> print_rule_explanations(
    std::FILE* out, std::span<const RuleInfo* const> rules);

}  // namespace seqvet
