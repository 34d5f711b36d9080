#pragma once

#include <expected>
#include <string>

#include "cli/parse_support.h"
#include "fixer/fix_options.h"

namespace CLI {
class App;
}

namespace seqvet {

// `seqvet fix`, as the fix needs it.
struct FixCommand {
  std::string file;  // raw path as given
  FixOptions options;
};

// What the parser fills for `fix`, as it is typed.
struct FixArguments {
  std::string file;
  std::string format;
  std::string output;
  bool in_place = false;
  std::string chr_style;
  bool sort = false;
  bool clean_fasta = false;
  bool no_delimiters = false;
  bool no_newlines = false;
  bool diff = false;
  std::string threads;
};

// Adds the `fix` subcommand to `app`, its values typed into `typed`.
CLI::App* define_fix_command(CLI::App& app, FixArguments& typed);

// The command the parsed values ask for, or the usage error they make. `fix` is the subcommand
// `define_fix_command` made, after parsing.
std::expected<FixCommand, ParseExit> to_fix_command(const CLI::App& fix, const FixArguments& typed);

}  // namespace seqvet
