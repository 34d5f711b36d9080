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

// Outside text (file names, and messages that quote them) in a line for standard error: every
// control character escaped when standard error is a terminal, line breaks always, so that a
// name can neither drive the terminal nor split the line.
std::string stderr_text(std::string_view text) {
  std::string out;
  append_escaped(out, path_text(text),
                 stderr_is_terminal() ? ControlEscape::Controls : ControlEscape::LineBreaks);
  return out;
}

// "Error:" in bold red where standard error shows colour.
std::string error_label() { return paint_stderr("Error:", kBoldRed); }

SummaryStream summary_stream(bool on_standard_error) {
  return on_standard_error ? SummaryStream{stderr_color_enabled(), stderr_is_terminal()}
                           : SummaryStream{color_enabled(), stdout_is_terminal()};
}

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
    write_stderr(fmt::format("{} Failed to check files: {}\n", error_label(),
                             stderr_text(summary.error().text)));
    return 1;
  }
  if (summary->files_checked == 0 && !command.options.quiet) {
    // Every argument was a directory (files, FIFOs and "-" are always taken): a mistyped path in
    // a pipeline would otherwise pass unnoticed.
    write_stderr(no_files_note(command.files));
  }
  auto status = print_check_report(*summary, command.report);
  if (!status) {
    write_stderr(fmt::format("{} Failed to write report: {}\n", error_label(),
                             stderr_text(status.error().text)));
    return 1;
  }
  return *status;
}

int run_fix_command(const FixCommand& command) {
  auto stats = run_fix(command.file, command.options);
  if (!stats) {
    std::fflush(stdout);
    write_stderr(fmt::format("{} Failed to fix '{}': {}\n", error_label(),
                             stderr_text(command.file), stderr_text(stats.error().text)));
    return 1;
  }
  if (command.options.diff) {
    // Like diff itself: status 1 when there is a change to show.
    (void)std::fwrite(stats->diff.data(), 1, stats->diff.size(), stdout);
    std::fflush(stdout);
    return stats->unchanged ? 0 : 1;
  }
  // When the repaired data went to standard output, the summary must not mix with them.
  const bool on_standard_error = stats->to_standard_output;
  const std::string summary = fix_summary_text(*stats, summary_stream(on_standard_error));
  std::FILE* summary_file = on_standard_error ? stderr : stdout;
  (void)std::fwrite(summary.data(), 1, summary.size(), summary_file);
  std::fflush(summary_file);
  write_stderr(fix_warnings_text(*stats, summary_stream(true)));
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
    write_stderr(fmt::format("{} {}\n", error_label(), stderr_text(e.what())));
    return 1;
  }
}

}  // namespace seqvet
