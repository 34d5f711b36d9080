#include "check/run_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>

#include "check/pair_workers.h"
#include "check/parallel_map.h"
#include "check/path_rules.h"
#include "check/progress.h"
#include "check/read_pairs.h"
#include "format/lint_file.h"
#include "input/input_file.h"
#include "linters/read_failure.h"
#include "utils/path_text.h"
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

// The reference genome of --reference or --genome, when one is given.
std::expected<std::unique_ptr<ReferenceGenome>, CheckError> load_genome(
    const CheckOptions& options) {
  if (options.reference_path.empty() && options.genome_path.empty()) return nullptr;
  const bool fasta = !options.reference_path.empty();
  const std::string& path = fasta ? options.reference_path : options.genome_path;
  auto genome = fasta ? ReferenceGenome::open_fasta(path) : ReferenceGenome::open_sizes(path);
  if (!genome) {
    return std::unexpected(
        CheckError{fmt::format("cannot read the {} '{}': {}", fasta ? "reference" : "genome",
                               path_text(path), genome.error())});
  }
  return std::move(*genome);
}

// One job of the worker pool: a file, or the two files of a pair, checked in step.
struct CheckJob {
  std::size_t first;
  std::optional<std::size_t> second;
};

std::vector<CheckJob> check_jobs(std::size_t files,
                                 const std::vector<std::pair<std::size_t, std::size_t>>& pairs) {
  std::vector<std::optional<std::size_t>> mate(files);
  for (const auto& [a, b] : pairs) mate[a] = b;
  std::vector<bool> taken(files, false);
  for (const auto& [a, b] : pairs) taken[b] = true;
  std::vector<CheckJob> jobs;
  for (std::size_t i = 0; i < files; ++i) {
    if (!taken[i]) jobs.push_back({i, mate[i]});
  }
  return jobs;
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

FileReport check_file(const std::string& path, const CheckOptions& options, InputOptions input,
                      ReadPairSide* pair) {
  return guarded(path, options, [&] { return lint_file(path, options, input, pair); });
}

std::expected<CheckSummary, CheckError> run_check(const std::vector<std::string>& files,
                                                  const CheckOptions& run_options) {
  const auto start = std::chrono::steady_clock::now();
  // The files of --pairs are checked whether FILES names them or not.
  std::vector<std::string> arguments = files;
  for (const auto& [first, second] : run_options.pairs) {
    arguments.push_back(first);
    arguments.push_back(second);
  }
  auto paths = collect_input_paths(arguments, PathExclusion(run_options.exclude));
  if (!paths) return std::unexpected(paths.error());
  auto pairs = find_read_pairs(*paths, run_options);
  if (!pairs) return std::unexpected(pairs.error());
  auto genome = load_genome(run_options);
  if (!genome) return std::unexpected(genome.error());
  CheckOptions options = run_options;
  options.genome = genome->get();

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
    // The file's lines are linted in chunks on the threads its decoding leaves, while its reader
    // reads and merges them.
    options.lint_threads = threads_for_one_file(per_file);
  }
  // CRAM is decoded with the reference given, wherever its @SQ lines say theirs lies.
  if (options.genome != nullptr) input.cram_reference = options.genome->htslib_path();
  std::optional<ProgressDisplay> progress;
  if (options.progress) progress.emplace(progress_paths(*paths));
  const auto check_path = [&](std::size_t i, ReadPairSide* pair) {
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
      return check_file(path.path, file_options, file_input, pair);
    }();
    // A file not linted as FASTQ leaves its mate to be checked alone.
    if (pair != nullptr) pair->finish_unused();
    if (progress) progress->file_done(i);
    return report;
  };
  const std::vector<CheckJob> jobs = check_jobs(paths->size(), *pairs);
  // The first file of a pair is read on a thread of its own, taken from the workers' budget.
  const std::size_t pair_jobs = static_cast<std::size_t>(
      std::ranges::count_if(jobs, [](const CheckJob& job) { return job.second.has_value(); }));
  const PairWorkers pair_workers = workers_with_pairs(workers, pair_jobs);
  CheckSummary summary;
  summary.file_reports.resize(paths->size());
  auto job_reports =
      parallel_map<std::vector<FileReport>>(jobs.size(), pair_workers.workers, [&](std::size_t j) {
        const CheckJob& job = jobs[j];
        std::vector<FileReport> reports;
        if (!job.second) {
          reports.push_back(check_path(job.first, nullptr));
          return reports;
        }
        // The two files of a pair are read at the same time, the first on a thread of its own: its
        // linter hands its read names to the second's through a bounded queue.
        reports.resize(2);
        ReadPair pair((*paths)[job.first].path, (*paths)[*job.second].path,
                      pair_workers.take_turns);
        std::thread first;
        try {
          first = std::thread([&] { reports[0] = check_path(job.first, &pair.first()); });
        } catch (const std::exception&) {
          // No thread to read it in step: each file is checked on its own.
          pair.first().finish_unused();
          pair.second().finish_unused();
          reports[0] = check_path(job.first, nullptr);
        }
        pair.second_waits_its_turn();
        reports[1] = check_path(*job.second, &pair.second());
        if (first.joinable()) first.join();
        return reports;
      });
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    summary.file_reports[jobs[j].first] = std::move(job_reports[j][0]);
    if (jobs[j].second) summary.file_reports[*jobs[j].second] = std::move(job_reports[j][1]);
  }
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
