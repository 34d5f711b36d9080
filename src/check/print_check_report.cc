#include "check/print_check_report.h"

#include <cerrno>
#include <cstdio>

#include "output/compact_report.h"
#include "output/json_report.h"
#include "output/text_report.h"

namespace seqvet {
namespace {

std::expected<void, IoError> write_report(std::FILE* out, const CheckSummary& summary,
                                          OutputFormat format) {
  switch (format) {
    case OutputFormat::Text:
      for (const auto& report : summary.file_reports) {
        for (const auto& d : report.diagnostics) {
          if (auto written = write_text_diagnostic(out, d); !written) return written;
        }
      }
      return write_text_summary(out, summary);
    case OutputFormat::Compact:
      for (const auto& report : summary.file_reports) {
        for (const auto& d : report.diagnostics) {
          if (auto written = write_compact_diagnostic(out, d); !written) return written;
        }
      }
      return {};
    case OutputFormat::Json:
      return write_json_report(out, summary);
  }
  return {};
}

std::expected<void, IoError> flush(std::FILE* out) {
  errno = 0;
  if (std::fflush(out) != 0) return std::unexpected(os_error(errno != 0 ? errno : EIO));
  return {};
}

}  // namespace

std::expected<int, IoError> print_check_report(const CheckSummary& summary, OutputFormat format,
                                               bool quiet, bool strict) {
  const bool failed = summary.total_errors > 0 || (strict && summary.total_warnings > 0);
  const int status = failed ? 1 : 0;
  if (quiet) return status;
  auto written = write_report(stdout, summary, format);
  if (written) written = flush(stdout);
  if (!written && written.error().errnum != EPIPE) return std::unexpected(written.error());
  return status;
}

}  // namespace seqvet
