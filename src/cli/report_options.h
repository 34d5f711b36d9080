#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "check/print_check_report.h"
#include "cli/parse_support.h"

namespace CLI {
class App;
}

namespace seqvet {

// The options that choose how a report is printed and judged, shared by `check` and `merge`, as
// they are typed.
struct ReportArguments {
  std::string output_format;
  bool quiet = false;
  bool strict = false;
  bool statistics = false;
};

// Adds --output-format (default `default_format`), -q/--quiet, --strict and --statistics.
void add_report_options(CLI::App* command, ReportArguments& typed, std::string_view default_format);

// The choice the typed options make, or the usage error of a combination that cannot be printed.
std::expected<ReportChoice, ParseExit> to_report_choice(const ReportArguments& typed);

// Why a choice cannot be printed (--statistics with a format that has no place for counts).
std::optional<std::string> report_choice_conflict(const ReportChoice& choice);

}  // namespace seqvet
