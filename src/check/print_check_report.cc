/*
 * Turns the summary of a finished run into output and an exit status. The status comes from the
 * error and warning totals alone, so no output choice or closed pipe changes it. Rendering picks
 * one writer by format, or the per-rule counts, and passes the first write error up. The stream is
 * flushed before success is reported, because buffered text can still fail there.
 */
#include "check/print_check_report.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/rule_catalogue.h"
#include "output/compact_report.h"
#include "output/github_report.h"
#include "output/json_report.h"
#include "output/rule_statistics.h"
#include "output/sarif_report.h"
#include "output/style.h"
#include "output/text_report.h"
#include "output/write_all.h"
#include "rules/rule_explanation.h"

namespace seqvet {
namespace {

// Writes the text `render(d)` of every finding of the run.
template <class Render>
std::expected<void, IoError> write_each(std::FILE* out, const CheckSummary& summary,
                                        Render&& render) {
  for (const auto& report : summary.file_reports) {
    for (const auto& d : report.diagnostics) {
      if (auto written = write_all(out, render(d)); !written) return written;
    }
  }
  return {};
}

std::expected<void, IoError> write_sarif(std::FILE* out, const CheckSummary& summary) {
  std::vector<std::string> help;
  help.reserve(RULE_CATALOGUE.size());
  for (const RuleInfo& rule : RULE_CATALOGUE) help.push_back(rule_explanation_text(rule, false));
  std::error_code error;
  // The error_code overload returns an empty path instead of throwing when the working directory
  // cannot be found, so the report is still written.
  const std::string current = std::filesystem::current_path(error).string();
  return write_sarif_report(out, summary, SarifContext{current, SEQVET_VERSION, help});
}

std::expected<void, IoError> write_report(std::FILE* out, const CheckSummary& summary,
                                          const ReportChoice& choice) {
  // Styles and escapes are for a person at a terminal: only standard output may go to one.
  const bool color = out == stdout && color_enabled();
  const bool terminal = out == stdout && stdout_is_terminal();
  // Statistics take precedence over the format: Json gets JSON counts, while the other formats,
  // Sarif and Github included, get the text table.
  if (choice.statistics) {
    const auto counts = count_findings_by_rule(summary);
    return write_all(out, choice.format == OutputFormat::Json ? statistics_json(counts)
                                                              : statistics_text(counts, color));
  }
  switch (choice.format) {
    case OutputFormat::Text: {
      auto written = write_each(
          out, summary, [&](const Diagnostic& d) { return text_diagnostic(d, color, terminal); });
      if (!written) return written;
      return write_all(out, text_summary(summary, color));
    }
    case OutputFormat::Compact:
      return write_each(out, summary,
                        [&](const Diagnostic& d) { return compact_diagnostic(d, terminal); });
    case OutputFormat::Json:
      return write_json_report(out, summary);
    case OutputFormat::Sarif:
      return write_sarif(out, summary);
    case OutputFormat::Github:
      return write_each(out, summary, github_annotation);
  }
  return {};
}

std::expected<void, IoError> flush(std::FILE* out) {
  // Cleared first so that a stale value is not taken for the cause; if fflush fails without
  // setting errno, EIO stands in and the error never carries 0.
  errno = 0;
  if (std::fflush(out) != 0) return std::unexpected(os_error(errno != 0 ? errno : EIO));
  return {};
}

}  // namespace

int check_status(const CheckSummary& summary, bool strict) {
  // With no errors and three warnings this gives 0, or 1 when strict.
  return summary.total_errors > 0 || (strict && summary.total_warnings > 0) ? 1 : 0;
}

std::expected<int, IoError> print_check_report(const CheckSummary& summary,
                                               const ReportChoice& choice, std::FILE* out) {
  const int status = check_status(summary, choice.strict);
  if (choice.quiet) return status;
  auto written = write_report(out, summary, choice);
  // Skipped after a failed write, so the first error is the one kept.
  if (written) written = flush(out);
  if (!written && written.error().errnum != EPIPE) return std::unexpected(written.error());
  return status;
}

}  // namespace seqvet
