#pragma once

#include <expected>
#include <string>
#include <vector>

#include "check/output_format.h"
#include "cli/parse_support.h"
#include "linters/check_options.h"

namespace CLI {
class App;
}

namespace seqvet {

// `seqvet check`, as the run needs it.
struct CheckCommand {
  std::vector<std::string> files;  // raw paths in command-line order
  CheckOptions options;
  OutputFormat output_format = OutputFormat::Text;
  bool strict = false;      // warnings also make the exit status 1
  bool statistics = false;  // per-rule counts instead of the findings
};

// What the parser fills for `check`, as it is typed.
struct CheckArguments {
  std::vector<std::string> files;
  std::string format;
  std::string chr_style;
  std::string max_errors = "50";
  std::string output_format;
  bool quiet = false;
  std::vector<std::string> select;
  std::vector<std::string> ignore;
  bool strict = false;
  bool statistics = false;
  std::string threads;
};

// Adds the `check` subcommand to `app`, its values typed into `typed`.
CLI::App* define_check_command(CLI::App& app, CheckArguments& typed);

// The command the parsed values ask for, or the usage error they make.
std::expected<CheckCommand, ParseExit> to_check_command(const CheckArguments& typed);

// --max-errors: decimal digits with an optional leading "+", within 64 bits.
std::optional<std::uint64_t> parse_max_errors(std::string_view text);

}  // namespace seqvet
