/*
 * Declares the `merge` subcommand and turns its parsed values into a MergeCommand. The options are
 * bound to `typed` by reference, so that object must live until parsing is over and be the one
 * then handed to to_merge_command.
 */
#include "cli/merge_command.h"

#include <CLI/CLI.hpp>

namespace seqvet {

CLI::App* define_merge_command(CLI::App& app, MergeArguments& typed) {
  CLI::App* merge = app.add_subcommand(
      "merge", "Merge JSON reports of check runs into the report of one run over all their files");
  // No report at all is the report of a run over no files, as a scatter over no files gives.
  merge
      ->add_option("REPORTS", typed.reports,
                   "JSON reports written by check --output-format json (none: a run over no "
                   "files)")
      ->type_name("REPORTS");
  merge
      ->add_option("-o,--output", typed.output,
                   "Write the merged report to this file (replaced atomically) instead of "
                   "standard output")
      ->type_name("OUTPUT");
  add_report_options(merge, typed.report, "json");
  return merge;
}

std::expected<MergeCommand, ParseExit> to_merge_command(const CLI::App& merge,
                                                        const MergeArguments& typed) {
  MergeCommand command;
  command.reports = typed.reports;
  // Without -o, or with "-o -", the optional stays empty, which means standard output; "-o
  // out.json" sets it to that path.
  if (merge.count("--output") > 0 && typed.output != "-") command.output = typed.output;
  // A usage error from the shared report options is passed on unchanged.
  auto report = to_report_choice(typed.report);
  if (!report) return std::unexpected(report.error());
  command.report = *report;
  return command;
}

}  // namespace seqvet
