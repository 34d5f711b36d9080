#include "utils/chr/naming_style.h"

#include "utils/lowercase.h"

namespace seqvet {
namespace {

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool has_chr_prefix(std::string_view name) {
  return name.size() >= 3 && ascii_lower(name[0]) == 'c' && ascii_lower(name[1]) == 'h' &&
         ascii_lower(name[2]) == 'r';
}

bool is_special_contig(std::string_view name) {
  const std::string lower = to_lower_unicode(name);
  for (std::string_view prefix : {"gl", "ki", "jh", "hschr", "hla", "ercc", "un_"}) {
    if (starts_with(lower, prefix)) return true;
  }
  return lower == "ebv" || lower == "phix";
}

NamingStyleFinding check_naming_style(NamingStyleState& state, std::string_view name,
                                      std::optional<ChrStyle> expected) {
  if (state.style_warned) return {};
  const bool ucsc = has_chr_prefix(name);
  if (!is_special_contig(name)) {
    bool fires;
    if (ucsc) {
      fires = state.seen_ensembl;
      state.seen_ucsc = true;
    } else {
      fires = state.seen_ucsc;
      state.seen_ensembl = true;
    }
    if (fires) {
      state.style_warned = true;
      state.seen_ucsc = state.seen_ensembl = true;
      return {NamingStyleOutcome::Mixed, ChrStyle::Ucsc};
    }
  }
  if (expected) {
    const bool conforms = (*expected == ChrStyle::Ucsc) == ucsc;
    if (!conforms) {
      state.style_warned = true;
      return {NamingStyleOutcome::Expected, *expected};
    }
  }
  return {};
}

}  // namespace seqvet
