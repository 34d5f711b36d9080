#include "check/print_check_report.h"

#include <cstdio>

#include "output/compact_report.h"
#include "output/json_report.h"
#include "output/text_report.h"

namespace seqvet {

int print_check_report(const CheckSummary& summary, OutputFormat format, bool quiet) {
  if (!quiet) {
    // Each write's result is discarded: a closed pipe must not stop the report or change the
    // status, which depends on the errors found alone.
    switch (format) {
      case OutputFormat::Text:
        for (const auto& report : summary.file_reports) {
          for (const auto& d : report.diagnostics) (void)write_text_diagnostic(stdout, d);
        }
        (void)write_text_summary(stdout, summary);
        break;
      case OutputFormat::Compact:
        for (const auto& report : summary.file_reports) {
          for (const auto& d : report.diagnostics) (void)write_compact_diagnostic(stdout, d);
        }
        break;
      case OutputFormat::Json:
        (void)write_json_report(stdout, summary);
        break;
    }
  }
  std::fflush(stdout);
  return summary.total_errors > 0 ? 1 : 0;
}

}  // namespace seqvet
