#include "cli/entry.h"

#include <fmt/format.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "check/merge_reports.h"
#include "check/print_check_report.h"
#include "check/run_check.h"
#include "cli/check_config.h"
#include "cli/command_line.h"
#include "cli/report_file.h"
#include "fixer/fix_summary.h"
#include "fixer/run_fix.h"
#include "output/escape_controls.h"
#include "output/style.h"
#include "rules/rule_explanation.h"
#include "rules/rule_index.h"
#include "utils/path_text.h"

namespace seqvet {
namespace {

void write_stderr(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

std::string no_files_note(const std::vector<std::string>& directories) {
  std::string names;
  for (const std::string& directory : directories) {
    if (!names.empty()) names += ", ";
    names += '\'';
    append_escaped(names, path_text(directory), ControlEscape::Controls);
    names += '\'';
  }
  return fmt::format("Note: no file of a recognised format was found under {}\n", names);
}

int run_check_command(const CheckCommand& typed) {
  std::error_code error;
  auto configured = with_config_file(typed, std::filesystem::current_path(error).string());
  if (!configured) {
    // A configuration the run cannot use is a usage error, as a bad option is.
    write_stderr(fmt::format("error: {}\n", configured.error().text));
    return 2;
  }
  const CheckCommand& command = *configured;
  CheckOptions options = command.options;
  // Feedback on a long run, only for a person watching: never into a log or a pipe.
  options.progress = !options.quiet && ::isatty(STDERR_FILENO) == 1;
  auto summary = run_check(command.files, options);
  if (!summary) {
    write_stderr(fmt::format("{} Failed to check files: {}\n", paint("Error:", kBoldRed),
                             summary.error().text));
    return 1;
  }
  if (summary->files_checked == 0 && !command.options.quiet) {
    // Every argument was a directory (files, FIFOs and "-" are always taken): a mistyped path in
    // a pipeline would otherwise pass unnoticed.
    write_stderr(no_files_note(command.files));
  }
  auto status = print_check_report(*summary, command.report);
  if (!status) {
    write_stderr(fmt::format("{} Failed to write report: {}\n", paint("Error:", kBoldRed),
                             status.error().text));
    return 1;
  }
  return *status;
}

int run_fix_command(const FixCommand& command) {
  auto stats = run_fix(command.file, command.options);
  if (!stats) {
    std::fflush(stdout);
    write_stderr(fmt::format("{} Failed to fix '{}': {}\n", paint("Error:", kBoldRed),
                             path_text(command.file), stats.error().text));
    return 1;
  }
  // When the repaired data went to standard output, the summary must not mix with them.
  const std::string summary = fix_summary_text(*stats);
  std::FILE* summary_stream = stats->to_standard_output ? stderr : stdout;
  (void)std::fwrite(summary.data(), 1, summary.size(), summary_stream);
  std::fflush(summary_stream);
  write_stderr(fix_warnings_text(*stats));
  return 0;
}

int run_rules_command(const RulesCommand& command) {
  auto printed = command.explain.empty() ? print_rule_index(stdout)
                                         : print_rule_explanations(stdout, command.explain);
  if (!printed) {
    write_stderr(fmt::format("Error printing rules: {}\n", printed.error().text));
    return 1;
  }
  return 0;
}

int run_merge_command(const MergeCommand& command) {
  auto merged = merge_json_reports(command.reports);
  if (!merged) {
    write_stderr(fmt::format("{} Failed to merge reports: {}\n", paint("Error:", kBoldRed),
                             merged.error().text));
    return 1;
  }
  auto status = command.output ? write_report_file(*command.output, *merged, command.report)
                               : print_check_report(*merged, command.report);
  if (!status) {
    write_stderr(fmt::format("{} Failed to write report: {}\n", paint("Error:", kBoldRed),
                             status.error().text));
    return 1;
  }
  return *status;
}

}  // namespace

int run_entry(int argc, char** argv) {
  // A closed pipe on standard output must not kill the process: the write fails with EPIPE and
  // the report stops there, with the status of the findings.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    ParsedCommand parsed = parse_command_line(argc, argv);
    if (auto* exit = std::get_if<ParseExit>(&parsed)) {
      std::fputs(exit->out.c_str(), stdout);
      std::fflush(stdout);
      std::fputs(exit->err.c_str(), stderr);
      return exit->status;
    }
    if (auto* check = std::get_if<CheckCommand>(&parsed)) return run_check_command(*check);
    if (auto* fix = std::get_if<FixCommand>(&parsed)) return run_fix_command(*fix);
    if (auto* merge = std::get_if<MergeCommand>(&parsed)) return run_merge_command(*merge);
    return run_rules_command(std::get<RulesCommand>(parsed));
  } catch (const std::exception& e) {
    write_stderr(fmt::format("{} {}\n", paint("Error:", kBoldRed), e.what()));
    return 1;
  }
}

}  // namespace seqvet
