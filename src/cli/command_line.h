#pragma once

#include <string>
#include <variant>
#include <vector>

#include "check/output_format.h"
#include "fixer/fix_options.h"
#include "linters/check_options.h"

namespace seqvet {

struct CheckCommand {
  std::vector<std::string> files;  // raw paths in command-line order
  CheckOptions options;
  OutputFormat output_format = OutputFormat::Text;
  bool strict = false;  // warnings also make the exit status 1
};

struct FixCommand {
  std::string file;  // raw path as given
  FixOptions options;
};

struct RulesCommand {};

// Parsing ended the run: help, version or a usage error, with what to print and the status.
struct ParseExit {
  int status = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error
};

using ParsedCommand = std::variant<CheckCommand, FixCommand, RulesCommand, ParseExit>;

// Parses the process arguments (argv[0] is the program name).
ParsedCommand parse_command_line(int argc, const char* const* argv);

// --max-errors: decimal digits with an optional leading "+", within 64 bits.
std::optional<std::uint64_t> parse_max_errors(std::string_view text);

}  // namespace seqvet
