#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "utils/byte_scan.h"
#include "utils/chr/chr_style.h"

namespace seqvet {

// True when the name starts with "chr" in any ASCII case.
bool has_chr_prefix(std::string_view name);

// Unplaced, alternate, HLA, spike-in, EBV and phiX contigs, whose names carry no "chr" prefix in
// either convention; they do not count towards the mixed-style test.
bool is_special_contig(std::string_view name);

// Per-file state of the naming-style check.
struct NamingStyleState {
  bool seen_ucsc = false;
  bool seen_ensembl = false;
  bool style_warned = false;  // latch: at most one naming-style finding per file
  // The name of the last check that found nothing, once there is one. Checking the same name
  // again can neither find anything nor change the flags, so records of one contig skip the tests.
  // "No name checked yet" is its own state: an empty contig name is a name like any other.
  bool clean_name_seen = false;
  std::string last_clean_name;

  bool repeats_last_clean_name(std::string_view name) const {
    return clean_name_seen && same_bytes(name, last_clean_name);
  }

  // False when checking `name` cannot find anything: a finding was made already, or `name`
  // repeats the last clean name.
  bool may_find(std::string_view name) const {
    return !style_warned && !repeats_last_clean_name(name);
  }
};

enum class NamingStyleOutcome { None, Mixed, Expected };

struct NamingStyleFinding {
  NamingStyleOutcome outcome = NamingStyleOutcome::None;
  ChrStyle expected = ChrStyle::Ucsc;  // meaningful for Expected only
  explicit operator bool() const { return outcome != NamingStyleOutcome::None; }
};

namespace naming_style_detail {

// The tests of check_naming_style for a name that is not a repeat of the last clean name.
NamingStyleFinding check_new_name(NamingStyleState& state, std::string_view name,
                                  std::optional<ChrStyle> expected);

}  // namespace naming_style_detail

// Runs the mixed-style test, then the expected-style test, for one record's contig name. Inline
// so that the common case, the same contig as the record before, costs one comparison.
inline NamingStyleFinding check_naming_style(NamingStyleState& state, std::string_view name,
                                             std::optional<ChrStyle> expected) {
  if (!state.may_find(name)) return {};
  return naming_style_detail::check_new_name(state, name, expected);
}

}  // namespace seqvet
