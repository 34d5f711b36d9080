/*
 * Turns findings into bare counts or into diagnostics whose texts live in the report's own store.
 * With findings shown, add() and add_kept() both end in keep(), which fills a Diagnostic and hands
 * it to the report. Otherwise they just raise the counts, and add() may also call note().
 */
#include "diagnostics/report_builder.h"

namespace seqvet {

ReportBuilder::ReportBuilder(std::string_view path, std::optional<FileFormat> format,
                             bool keep_findings, RuleSelection rules)
    : keep_findings_(keep_findings), rules_(rules) {
  report_.path = std::string(path);
  report_.format = format;
}

void ReportBuilder::add_kept(const Diagnostic& diagnostic, std::uint64_t line,
                             const TextStore& from) {
  // rules_ is not consulted here: the selection is applied in add().
  if (!keep_findings_) {
    report_.count(diagnostic.severity);
    return;
  }
  keep({.rule = diagnostic.rule,
        .severity = diagnostic.severity,
        .line = line,
        .col = diagnostic.col_number,
        .content = diagnostic.line_content,
        .help = diagnostic.help && from.holds(*diagnostic.help)
                    ? std::optional(report_.texts().keep(*diagnostic.help))
                    : diagnostic.help},
       line, diagnostic.message.kept_in(report_.texts()));
}

void ReportBuilder::note(const Finding& finding, std::uint64_t current_line) {
  noted_.push_back({finding.line.value_or(current_line), finding.severity});
}

void ReportBuilder::keep(const Finding& finding, std::uint64_t current_line, Message message) {
  Diagnostic d;
  d.rule = finding.rule;
  d.severity = finding.severity;
  d.message = message;
  // The path is stored at the first kept finding, so a report without one stores no copy.
  if (!kept_path_) kept_path_ = report_.texts().keep(report_.path);
  d.file_path = *kept_path_;
  d.line_number = finding.line.value_or(current_line);
  d.col_number = finding.col;
  if (finding.content) {
    // The text is compared as well as the line number, so a finding that shows other content for
    // the same line gets its own copy.
    if (!kept_content_ || kept_content_line_ != d.line_number ||
        *kept_content_ != *finding.content) {
      kept_content_ = report_.texts().keep(*finding.content);
      kept_content_line_ = d.line_number;
    }
    d.line_content = kept_content_;
  }
  d.help = finding.help;
  report_.add(d);
}

}  // namespace seqvet
