#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "linters/lint_context.h"
#include "linters/sam_reference_names.h"
#include "utils/string_hash.h"

namespace seqvet {

// The header of a SAM file as its lines are read: the facts the record checks need (whether the
// records are coordinate-sorted, the declared references and their lengths) and the checks of
// the header lines themselves (record types, TAG:VALUE fields, required tags and their values,
// unique identifiers). Header lines take effect wherever they appear, for the records after them.
class SamHeader {
 public:
  // Reads one line that begins with '@'; `records_seen` tells whether alignment records came
  // before it.
  void read_line(LintContext& ctx, std::string_view line, bool records_seen);

  bool coordinate_sorted() const { return coordinate_sorted_; }
  // Whether an @SQ line declared the reference `name` circular (TP:circular).
  bool is_circular(std::string_view name) const { return circular_.contains(name); }
  SamReferenceNames& references() { return references_; }

 private:
  void read_hd(LintContext& ctx, std::string_view line, std::string_view fields);
  void read_sq(LintContext& ctx, std::string_view line, std::string_view fields);
  // LN and M5 against the reference genome of the run.
  static void check_sq_against_reference(LintContext& ctx, std::string_view line,
                                         std::string_view fields, std::string_view name,
                                         std::optional<std::uint64_t> length);

  bool coordinate_sorted_ = false;
  bool hd_seen_ = false;
  bool other_header_seen_ = false;
  SamReferenceNames references_;
  StringSet circular_;
  StringSet alternative_names_;  // @SQ AN names, which share the namespace of SN
  StringSet read_groups_;
  StringSet programs_;
};

}  // namespace seqvet
