/*
 * Turns the process arguments into one ParsedCommand: the command of the chosen subcommand, or a
 * ParseExit with the status and text of a run that ends here. The options are declared first, then
 * an unknown first word is refused with a suggestion, then CLI11 parses and the selected
 * subcommand's arguments are converted. Help and errors come back as strings, so the caller does
 * the printing.
 */
#include "cli/command_line.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <sstream>
#include <string_view>

#include "cli/version_text.h"

namespace seqvet {
namespace {

constexpr const char* kAbout = "Fast linter and auto-fixer for bioinformatics files";
constexpr const char* kLongAbout =
    "SeqVet inspects FASTA, FASTQ, VCF, BED, GFF, GTF, and SAM files for formatting errors, "
    "syntax violations, and coordinate inconsistencies, with automatic fixing capabilities.";

// Has to agree with the subcommands registered in parse_command_line: a first word that is not
// listed here is refused before CLI11 sees it.
constexpr std::array<std::string_view, 5> kSubcommands = {"check", "fix", "rules", "merge", "help"};

// Help lists each positional once, by its value name ("FILES...", "FILE").
class Formatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* opt, bool is_positional) const override {
    return is_positional ? opt->get_type_name()
                         : CLI::Formatter::make_option_name(opt, is_positional);
  }
  // FILES is bound to a vector and takes many values, so it reads "FILES..."; a positional with
  // one value gets no suffix.
  std::string make_option_opts(const CLI::Option* opt) const override {
    if (!opt->get_positional()) return CLI::Formatter::make_option_opts(opt);
    return opt->get_expected_max() > 1 ? "..." : "";
  }
};

// Levenshtein distance; names are a few bytes long.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  // A single row of the table is enough: at the start of round i, row[j] is the distance between
  // the first i - 1 bytes of `a` and the first j bytes of `b`.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before the write, because the next column needs the old value as its diagonal.
      const std::size_t above = row[j];
      // The cheapest of dropping a byte of `a`, adding one of `b`, or pairing the two, which is
      // free when they are equal.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

ParseExit unknown_subcommand(std::string_view name) {
  std::string_view closest;
  std::size_t best = 3;  // suggest only names within two edits
  for (std::string_view candidate : kSubcommands) {
    const std::size_t distance = edit_distance(name, candidate);
    // Strictly less, so the earlier name wins a tie. "lint" is three edits from "fix", its nearest
    // name, so nothing is suggested and the names are listed instead.
    if (distance < best) {
      best = distance;
      closest = candidate;
    }
  }
  std::string message = fmt::format("error: unrecognized subcommand '{}'", name);
  if (!closest.empty()) {
    message += fmt::format("; did you mean '{}'?", closest);
  } else {
    message += "; the subcommands are check, fix, rules, merge and help";
  }
  return usage_error(message);
}

// Scans the raw arguments because the description is fixed when the App is constructed, before
// parsing. After "--" the rest are positionals, so a later --help does not count.
bool long_help_requested(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") return false;
    if (arg == "--help") return true;
  }
  return false;
}

// The command a conversion made, or the usage error it returned.
template <typename Command>
ParsedCommand either(std::expected<Command, ParseExit>&& converted) {
  if (!converted) return std::move(converted.error());
  return std::move(*converted);
}

}  // namespace

ParsedCommand parse_command_line(int argc, const char* const* argv) {
  CLI::App app(long_help_requested(argc, argv) ? kLongAbout : kAbout, "seqvet");
  app.set_version_flag("-V,--version", version_text(), "Print version");
  app.set_help_flag("-h,--help", "Print help");
  app.require_subcommand(1);
  app.fallthrough(false);
  app.formatter(std::make_shared<Formatter>());

  CheckArguments check_arguments;
  CLI::App* check = define_check_command(app, check_arguments);
  FixArguments fix_arguments;
  CLI::App* fix = define_fix_command(app, fix_arguments);
  std::vector<std::string> rule_codes;
  CLI::App* rules = define_rules_command(app, rule_codes);
  MergeArguments merge_arguments;
  CLI::App* merge = define_merge_command(app, merge_arguments);

  std::string help_topic;
  CLI::App* help =
      app.add_subcommand("help", "Print this message or the help of the given subcommand(s)");
  help->add_option("COMMAND", help_topic, "Subcommand whose help to print")->type_name("COMMAND");

  // A bare call is a usage error: the help text goes to the error side, with status 2.
  if (argc <= 1) return ParseExit{2, "", app.help()};
  // The first argument that is not an option names the subcommand (the top level has no options
  // that take a value).
  if (const std::string_view first = argv[1];
      !first.starts_with('-') &&
      std::find(kSubcommands.begin(), kSubcommands.end(), first) == kSubcommands.end()) {
    return unknown_subcommand(first);
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = app.exit(e, out, err);
    // CLI11 also throws for --help and --version, with code 0 and the text on `out`; its various
    // error codes all become 2.
    return ParseExit{code == 0 ? 0 : 2, out.str(), err.str()};
  }

  // A CLI::App tests true once it was parsed. One subcommand is required, so when none of these
  // four was chosen, it was help.
  if (*check) return either(to_check_command(*check, check_arguments));
  if (*fix) return either(to_fix_command(*fix, fix_arguments));
  if (*rules) return either(to_rules_command(rule_codes));
  if (*merge) return either(to_merge_command(*merge, merge_arguments));
  // help [COMMAND]
  // App::help() would describe the selected "help" subcommand itself; format the target directly.
  if (help_topic.empty()) {
    return ParseExit{0, app.get_formatter()->make_help(&app, "seqvet", CLI::AppFormatMode::Normal),
                     ""};
  }
  for (CLI::App* sub : {check, fix, rules, merge}) {
    if (sub->get_name() == help_topic) {
      return ParseExit{0,
                       sub->get_formatter()->make_help(sub, "seqvet " + sub->get_name(),
                                                       CLI::AppFormatMode::Normal),
                       ""};
    }
  }
  return unknown_subcommand(help_topic);
}

}  // namespace seqvet
