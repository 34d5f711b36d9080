#pragma once

#include <compare>
#include <string_view>

namespace seqvet {

// Orders raw paths component by component: repeated separators, a trailing separator and interior
// "." components do not count; a leading root sorts before a leading ".", which sorts before "..",
// which sorts before ordinary names; names compare as bytes; a proper prefix sorts first. So
// "dir/x.vcf" < "dir-2/y.vcf", and "./d/a.vcf" differs from "d/a.vcf".
std::strong_ordering compare_paths(std::string_view a, std::string_view b);

inline bool same_path_components(std::string_view a, std::string_view b) {
  return compare_paths(a, b) == std::strong_ordering::equal;
}

}  // namespace seqvet
