#pragma once

#include <string_view>

#include "linters/lint_context.h"
#include "utils/chr/naming_style.h"

namespace seqvet {

// How one format words its naming-style findings. Messages and helps are format strings: the
// mixed message takes the contig name, the expected message the name and the style ("Ucsc"), and
// the expected help the style as typed after --chr-style ("ucsc") or, when
// `expected_help_names_display_style`, as in messages ("Ucsc").
struct NamingStyleTexts {
  const RuleInfo* rule;
  MessageFormat<std::string_view> mixed_message;
  std::string_view mixed_help;
  MessageFormat<std::string_view, std::string_view> expected_message;
  std::string_view expected_help;
  bool expected_help_names_display_style = false;
};

// Runs the naming-style check for a contig that may give a finding and turns a finding into the
// format's warning (column 1, the line as content).
void report_naming_style(LintContext& ctx, NamingStyleState& state, std::string_view line,
                         std::string_view contig, const NamingStyleTexts& texts);

// Runs the naming-style check for a record's contig and reports what it finds. Inline so that a
// record of the same contig as the one before costs one comparison and no call.
inline void check_record_naming_style(LintContext& ctx, NamingStyleState& state,
                                      std::string_view line, std::string_view contig,
                                      const NamingStyleTexts& texts) {
  if (state.may_find(contig)) report_naming_style(ctx, state, line, contig, texts);
}

}  // namespace seqvet
