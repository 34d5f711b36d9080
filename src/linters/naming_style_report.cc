#include "linters/naming_style_report.h"

#include <fmt/format.h>

namespace seqvet {

void check_new_record_naming_style(LintContext& ctx, NamingStyleState& state, std::string_view line,
                                   std::string_view contig, const NamingStyleTexts& texts) {
  const NamingStyleFinding finding = check_new_naming_style(state, contig, ctx.options.chr_style);
  switch (finding.outcome) {
    case NamingStyleOutcome::None:
      break;
    case NamingStyleOutcome::Mixed:
      ctx.add(texts.code, Severity::Warning, texts.auto_fixable,
              fmt::format(fmt::runtime(texts.mixed_message), contig), texts.mixed_help, 1, line);
      break;
    case NamingStyleOutcome::Expected: {
      const std::string_view display = chr_style_display_name(finding.expected);
      const std::string_view help_style =
          texts.expected_help_names_display_style ? display : chr_style_cli_name(finding.expected);
      ctx.add(texts.code, Severity::Warning, texts.auto_fixable,
              fmt::format(fmt::runtime(texts.expected_message), contig, display),
              fmt::format(fmt::runtime(texts.expected_help), help_style), 1, line);
      break;
    }
  }
}

}  // namespace seqvet
