#pragma once

#include <cstddef>
#include <string_view>

namespace seqvet {

// Outcome of the white-space fallback made when a tab-separated record has too few TABs.
enum class DelimiterFinding {
  SpacesInsteadOfTabs,  // enough white-space pieces: the delimiter finding
  TooFewFields,         // the field-count finding
};

// Splits `line` (valid UTF-8) at Unicode white space and decides between the two findings:
// spaces when at least `enough_pieces` pieces result.
DelimiterFinding classify_delimiter(std::string_view line, std::size_t enough_pieces);

// "Inconsistent delimiter: spaces detected instead of tab ('\t')" (a backslash and a t).
inline constexpr std::string_view kSpacesInsteadOfTabMessage =
    "Inconsistent delimiter: spaces detected instead of tab ('\\t')";

// Number of TAB bytes in `line`.
std::size_t count_tabs(std::string_view line);

}  // namespace seqvet
