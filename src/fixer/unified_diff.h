#pragma once

#include <string>
#include <string_view>

namespace seqvet {

// A unified diff with three lines of context that turns `before` into `after`, line by line (a
// line keeps its LF; a last line without one is marked "\ No newline at end of file"), headed
// "--- {before_label}" and "+++ {after_label}"; empty when the two are equal. Lines are matched
// as patience diff does: common lines at both ends, then lines that occur once on each side,
// then the same again between those; a small stretch without such lines is matched exactly,
// a large one is shown as removed and added whole. Memory and time stay near linear in the
// size of the two texts.
std::string unified_diff(std::string_view before, std::string_view after,
                         std::string_view before_label, std::string_view after_label);

}  // namespace seqvet
