#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "check/print_check_report.h"
#include "cli/parse_support.h"
#include "cli/report_options.h"

namespace CLI {
class App;
}

namespace seqvet {

// `seqvet merge REPORT.json... [-o OUT]`: the JSON reports of several check runs as one.
struct MergeCommand {
  std::vector<std::string> reports;   // raw paths, in command-line order
  std::optional<std::string> output;  // absent or "-": standard output
  ReportChoice report;                // how the merged report is printed and judged
};

// What the parser fills for `merge`, as it is typed.
struct MergeArguments {
  std::vector<std::string> reports;
  std::string output;
  ReportArguments report;
};

// Adds the `merge` subcommand to `app`, its values typed into `typed`.
CLI::App* define_merge_command(CLI::App& app, MergeArguments& typed);

// The command the parsed values ask for, or the usage error they make. `merge` is the subcommand
// `define_merge_command` made, after parsing.
std::expected<MergeCommand, ParseExit> to_merge_command(const CLI::App& merge,
                                                        const MergeArguments& typed);

}  // namespace seqvet
