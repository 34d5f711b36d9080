/*
 * Turns the naming check of one contig into at most one warning, at column 1 of the current line,
 * with rule and texts supplied by the caller.
 */
#include "linters/naming_style_report.h"

#include <fmt/format.h>

namespace seqvet {

void report_naming_style(LintContext& ctx, NamingStyleState& state, std::string_view line,
                         std::string_view contig, const NamingStyleTexts& texts) {
  const NamingStyleFinding finding = check_naming_style(state, contig, ctx.options.chr_style);
  switch (finding.outcome) {
    case NamingStyleOutcome::None:
      break;
    case NamingStyleOutcome::Mixed:
      ctx.add({.rule = texts.rule,
               .severity = Severity::Warning,
               .col = 1,
               .content = line,
               .help = texts.mixed_help},
              texts.mixed_message, contig);
      break;
    case NamingStyleOutcome::Expected: {
      const std::string_view display = chr_style_display_name(finding.expected);
      // The message takes the display name either way; only the help can switch to the
      // command-line name. Its template is parsed at run time, so a malformed one throws here.
      const std::string_view help_style =
          texts.expected_help_names_display_style ? display : chr_style_cli_name(finding.expected);
      // The help names the expected style, so it is built for this finding.
      const std::string help = fmt::format(fmt::runtime(texts.expected_help), help_style);
      // The local string dies with this case, so the finding gets the text keep_text returns.
      ctx.add({.rule = texts.rule,
               .severity = Severity::Warning,
               .col = 1,
               .content = line,
               .help = ctx.findings.keep_text(help)},
              texts.expected_message, contig, display);
      break;
    }
  }
}

}  // namespace seqvet
