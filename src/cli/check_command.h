#pragma once

#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "check/print_check_report.h"
#include "cli/parse_support.h"
#include "cli/report_options.h"
#include "linters/check_options.h"

namespace CLI {
class App;
}

namespace seqvet {

// Which configuration file a check reads: the one found from the current directory up, the one
// named by --config, or none (--no-config).
struct ConfigChoice {
  bool none = false;
  std::optional<std::string> file;
};

// The settings a configuration file may also give that the command line gave; those win.
struct GivenOptions {
  std::optional<std::vector<std::string>> select;  // the items, commas split
  std::optional<std::vector<std::string>> ignore;
  bool exclude = false;
  bool chr_style = false;
  bool max_errors = false;
  bool strict = false;
  bool output_format = false;
};

// `seqvet check`, as the run needs it.
struct CheckCommand {
  std::vector<std::string> files;  // raw paths in command-line order
  CheckOptions options;
  ReportChoice report;  // its `quiet` is also that of `options`
  ConfigChoice config;
  GivenOptions given;
};

// What the parser fills for `check`, as it is typed.
struct CheckArguments {
  std::vector<std::string> files;
  std::string format;
  std::string chr_style;
  std::string max_errors = "50";
  ReportArguments report;
  std::vector<std::string> select;
  std::vector<std::string> ignore;
  std::vector<std::string> exclude;
  std::string threads;
  std::string config;
  bool no_config = false;
  std::string reference;
  std::string genome;
  std::vector<std::pair<std::string, std::string>> pairs;
  bool no_pairs = false;
};

// Adds the `check` subcommand to `app`, its values typed into `typed`.
CLI::App* define_check_command(CLI::App& app, CheckArguments& typed);

// The command the parsed values ask for, or the usage error they make. `check` is the subcommand
// `define_check_command` made, after parsing.
std::expected<CheckCommand, ParseExit> to_check_command(const CLI::App& check,
                                                        const CheckArguments& typed);

// --max-errors: decimal digits with an optional leading "+", within 64 bits.
std::optional<std::uint64_t> parse_max_errors(std::string_view text);

}  // namespace seqvet
