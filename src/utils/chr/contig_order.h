#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace seqvet {

// Sort key of a contig name: numeric < X < Y < mitochondrial < other.
struct ContigKey {
  enum class Class { Numeric, X, Y, Mitochondrial, Other };
  Class contig_class = Class::Other;
  std::uint64_t number = 0;  // numeric class only
  std::string text;          // other class only: the lower-cased name without "chr"

  std::strong_ordering operator<=>(const ContigKey&) const = default;
  bool operator==(const ContigKey&) const = default;
};

ContigKey contig_key(std::string_view name);

// Total order on contig names: chr1 < chr2 < chr10 < chrX < chrY < chrM < others by their core.
std::strong_ordering compare_contigs(std::string_view a, std::string_view b);

}  // namespace seqvet
