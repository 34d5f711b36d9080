#include "rules/rule_index.h"

#include <cerrno>

#include "diagnostics/rule_catalogue.h"
#include "output/severity_text.h"
#include "output/style.h"
#include "output/write_all.h"

namespace seqvet {
namespace {

// Labels are padded to the width of the widest one, "GFF/GTF", plus one space; severities to
// that of "warning".
constexpr std::size_t kLabelWidth = 8;
constexpr std::size_t kSeverityWidth = 7;

}  // namespace

std::string rule_index_text(bool color) {
  std::string out;
  out.reserve(16 * 1024);
  out += paint("SeqVet Rule Index", kBoldUnderline, color);
  out += "\n\n";
  for (const RuleInfo& rule : RULE_CATALOGUE) {
    out += paint(rule.code, kBoldCyan, color);
    out += "  ";
    out += paint(rule.format_label, kYellow, color, kLabelWidth);
    out += "  ";
    out +=
        paint(severity_name(rule.severity), severity_style(rule.severity), color, kSeverityWidth);
    out += "  ";
    out += paint(rule.title, kBold, color);
    out += ' ';
    // A rule that is not fixable has no marker at all, so its line ends in the space above.
    if (rule.auto_fixable) out += paint("[auto-fixable]", kBoldGreen, color);
    out += "\n    ";
    out += rule.description;
    out += "\n\n";
  }
  return out;
}

std::expected<void, IoError> print_rule_index(std::FILE* out) {
  const std::string text = rule_index_text(color_enabled());
  if (auto written = write_all(out, text); !written) return written;
  errno = 0;
  if (std::fflush(out) != 0) return std::unexpected(os_error(errno != 0 ? errno : EIO));
  return {};
}

}  // namespace seqvet
