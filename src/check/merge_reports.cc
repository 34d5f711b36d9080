/*
 * Reads the JSON reports one after another and pools their file reports, then sorts these by path,
 * drops repeats and counts totals from what is left. The first report that cannot be read or
 * parsed ends the merge with an error.
 */
#include "check/merge_reports.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "check/path_order.h"
#include "output/json_report_reader.h"
#include "utils/path_text.h"
#include "utils/read_whole_file.h"

namespace seqvet {

std::expected<CheckSummary, IoError> merge_json_reports(const std::vector<std::string>& paths) {
  CheckSummary merged;
  for (const std::string& path : paths) {
    auto failure = [&](const std::string& why) {
      return std::unexpected(IoError{fmt::format("'{}': {}", path_text(path), why)});
    };
    auto text = read_whole_file(path);
    if (!text) return failure(text.error().text);
    auto summary = read_json_report(*text);
    if (!summary) return failure("not a JSON report of seqvet check: " + summary.error());
    // A single NaN or infinite time would spoil the whole sum, so it is left out.
    if (std::isfinite(summary->elapsed_seconds)) {
      merged.elapsed_seconds += summary->elapsed_seconds;
    }
    merged.file_reports.insert(merged.file_reports.end(),
                               std::make_move_iterator(summary->file_reports.begin()),
                               std::make_move_iterator(summary->file_reports.end()));
  }
  // In the order of one run over all the files, each file once (the first report of it).
  std::ranges::stable_sort(merged.file_reports, [](const FileReport& a, const FileReport& b) {
    return compare_paths(a.path, b.path) == std::strong_ordering::less;
  });
  // Only neighbours are compared, so the sort must come first. Both steps rest on compare_paths,
  // which makes "d//a.vcf" and "d/a.vcf" one file.
  const auto repeated =
      std::ranges::unique(merged.file_reports, same_path_components, &FileReport::path);
  merged.file_reports.erase(repeated.begin(), repeated.end());
  // Counted after the repeats are gone, so a file in two reports adds its errors once.
  for (const FileReport& report : merged.file_reports) {
    ++merged.files_checked;
    merged.total_errors += report.errors;
    merged.total_warnings += report.warnings;
  }
  return merged;
}

}  // namespace seqvet
