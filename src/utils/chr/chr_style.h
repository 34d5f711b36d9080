#pragma once

#include <array>
#include <string_view>

#include "utils/enum_table.h"

namespace seqvet {

// Ucsc: contig names carry a "chr" prefix (chr1); Ensembl: they do not (1).
enum class ChrStyle { Ucsc, Ensembl };

struct ChrStyleInfo {
  ChrStyle value;
  std::string_view cli_name;      // as typed after --chr-style: "ucsc"
  std::string_view display_name;  // as named in messages: "Ucsc"
  std::string_view example;       // a contig named in this style, shown in help: "chr1"
};

inline constexpr std::array kChrStyles = {
    ChrStyleInfo{ChrStyle::Ucsc, "ucsc", "Ucsc", "chr1"},
    ChrStyleInfo{ChrStyle::Ensembl, "ensembl", "Ensembl", "1"},
};
static_assert(rows_follow_enumeration(kChrStyles));

// "Ucsc" / "Ensembl", as named in messages.
constexpr std::string_view chr_style_display_name(ChrStyle style) {
  return row_of(kChrStyles, style).display_name;
}
// "ucsc" / "ensembl", as typed after --chr-style.
constexpr std::string_view chr_style_cli_name(ChrStyle style) {
  return row_of(kChrStyles, style).cli_name;
}

}  // namespace seqvet
