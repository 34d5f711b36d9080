#include "check/run_check.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "check/parallel_map.h"
#include "check/path_rules.h"
#include "check/progress.h"
#include "format/lint_file.h"
#include "input/input_file.h"
#include "linters/read_failure.h"
#include "utils/thread_budget.h"

namespace seqvet {
namespace {

FileReport unreadable_file_report(const std::string& path, const IoError& error,
                                  const CheckOptions& options) {
  ReportBuilder findings(path, std::nullopt, !options.quiet, options.rules);
  add_read_failure(findings, 0, error);
  return std::move(findings.report());
}

// The worker boundary: nothing may escape a worker, so a failure (out of memory) becomes this
// file's read failure rather than the end of the run.
template <class Lint>
FileReport guarded(const std::string& path, const CheckOptions& options, Lint&& lint) {
  try {
    auto report = lint();
    if (!report) return unreadable_file_report(path, report.error(), options);
    return std::move(*report);
  } catch (const std::exception& e) {
    return unreadable_file_report(path, IoError{e.what()}, options);
  }
}

FileReport check_standard_input(const std::string& path, const CheckOptions& options,
                                InputOptions input) {
  return guarded(path, options, [&]() -> std::expected<FileReport, IoError> {
    auto file = InputFile::standard_input();
    if (!file) return std::unexpected(file.error());
    return lint_input(path, open_input(std::move(*file), path, input), options);
  });
}

// The paths whose sizes make the progress total (see ProgressDisplay).
std::vector<std::optional<std::string>> progress_paths(const std::vector<InputPath>& paths) {
  std::vector<std::optional<std::string>> result;
  result.reserve(paths.size());
  for (const InputPath& path : paths) {
    if (path.standard_input) {
      result.emplace_back();
    } else {
      result.emplace_back(path.open_error ? std::string() : path.path);
    }
  }
  return result;
}

}  // namespace

FileReport check_file(const std::string& path, const CheckOptions& options, InputOptions input) {
  return guarded(path, options, [&] { return lint_file(path, options, input); });
}

std::expected<CheckSummary, CheckError> run_check(const std::vector<std::string>& files,
                                                  const CheckOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  auto paths = collect_input_paths(files, PathExclusion(options.exclude));
  if (!paths) return std::unexpected(paths.error());

  const int workers = worker_count(options.threads);
  // With fewer files than workers a core would idle: decode gzip input on a helper thread, and
  // share the workers left over among the files' compressed input. A file's reader decodes too
  // rather than wait, so it gets one helper fewer than its share of threads: more threads than
  // cores only take turns (BGZF on two cores: 0.75 x igzip with one helper, 0.85 x with two).
  // A file's decoding threads never outnumber the processors, whatever -j: more only take turns
  // and multiply the file's memory.
  InputOptions input;
  input.background_decoding = paths->size() < static_cast<std::size_t>(workers);
  if (input.background_decoding) {
    const auto per_file = static_cast<unsigned>(static_cast<std::size_t>(workers) /
                                                std::max<std::size_t>(paths->size(), 1));
    input.bgzf_threads = threads_for_one_file(std::max(per_file, 2u) - 1);
    input.decoding_threads = threads_for_one_file(per_file);
  }
  std::optional<ProgressDisplay> progress;
  if (options.progress) progress.emplace(progress_paths(*paths));
  CheckSummary summary;
  summary.file_reports = parallel_map<FileReport>(paths->size(), workers, [&](std::size_t i) {
    const InputPath& path = (*paths)[i];
    InputOptions file_input = input;
    if (progress) file_input.bytes_read = progress->bytes_counter(i);
    // A configuration may narrow the rules of some files.
    std::optional<CheckOptions> narrowed;
    if (!options.per_path.empty()) {
      narrowed = options;
      narrowed->rules = rules_for_path(path.path, options);
    }
    const CheckOptions& file_options = narrowed ? *narrowed : options;
    auto report = [&] {
      if (path.open_error) {
        return unreadable_file_report(path.path, *path.open_error, file_options);
      }
      if (path.standard_input) return check_standard_input(path.path, file_options, file_input);
      return check_file(path.path, file_options, file_input);
    }();
    if (progress) progress->file_done(i);
    return report;
  });
  // The line is erased before the caller prints the report.
  if (progress) progress->finish();
  summary.files_checked = summary.file_reports.size();
  for (const auto& report : summary.file_reports) {
    summary.total_errors += report.errors;
    summary.total_warnings += report.warnings;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  summary.elapsed_seconds =
      elapsed.count() < 0 ? 0.0 : std::chrono::duration<double>(elapsed).count();
  return summary;
}

}  // namespace seqvet
