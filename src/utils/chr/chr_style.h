#pragma once

#include <string_view>

namespace seqvet {

// Ucsc: contig names carry a "chr" prefix (chr1); Ensembl: they do not (1).
enum class ChrStyle { Ucsc, Ensembl };

// "Ucsc" / "Ensembl", as named in messages.
constexpr std::string_view chr_style_display_name(ChrStyle style) {
  return style == ChrStyle::Ucsc ? "Ucsc" : "Ensembl";
}
// "ucsc" / "ensembl", as typed after --chr-style.
constexpr std::string_view chr_style_cli_name(ChrStyle style) {
  return style == ChrStyle::Ucsc ? "ucsc" : "ensembl";
}

}  // namespace seqvet
