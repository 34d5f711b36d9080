#include "utils/chr/naming_style.h"

#include <string>

#include "utils/ascii_case.h"
#include "utils/lowercase.h"

namespace seqvet {
namespace {

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Unplaced (GL, KI, JH, Un_), alternate haplotype (HSCHR), HLA and spike-in (ERCC) contigs.
constexpr std::string_view kSpecialPrefixes[] = {"gl", "ki", "jh", "hschr", "hla", "ercc", "un_"};

// Tests a name that is lower-cased or ASCII; ASCII letters are folded on the fly.
bool matches_special_name(std::string_view name) {
  for (std::string_view prefix : kSpecialPrefixes) {
    if (starts_with_ascii_ignoring_case(name, prefix)) return true;
  }
  return equals_ascii_ignoring_case(name, "ebv") || equals_ascii_ignoring_case(name, "phix");
}

}  // namespace

bool has_chr_prefix(std::string_view name) { return starts_with_ascii_ignoring_case(name, "chr"); }

bool is_special_contig(std::string_view name) {
  // Runs once per record: ASCII names, nearly all of them, are folded without a copy. Other names
  // need the full Unicode mapping (the Kelvin sign, for one, lower-cases to an ASCII "k").
  if (is_ascii(name)) return matches_special_name(name);
  return matches_special_name(to_lower_unicode(name));
}

namespace naming_style_detail {

NamingStyleFinding check_new_name(NamingStyleState& state, std::string_view name,
                                  std::optional<ChrStyle> expected) {
  const bool ucsc = has_chr_prefix(name);
  if (!is_special_contig(name)) {
    const bool fires = ucsc ? state.seen_ensembl : state.seen_ucsc;
    (ucsc ? state.seen_ucsc : state.seen_ensembl) = true;
    if (fires) {
      state.style_warned = true;
      return {NamingStyleOutcome::Mixed, ChrStyle::Ucsc};
    }
  }
  if (expected && (*expected == ChrStyle::Ucsc) != ucsc) {
    state.style_warned = true;
    return {NamingStyleOutcome::Expected, *expected};
  }
  state.last_clean_name.assign(name);
  state.clean_name_seen = true;
  return {};
}

}  // namespace naming_style_detail

}  // namespace seqvet
