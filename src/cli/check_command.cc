/*
 * Declares the options of `seqvet check` and turns what was typed into the command the run uses.
 * The parser fills a CheckArguments with mostly raw text; the conversion afterwards checks what
 * the option validators cannot, and yields either a CheckCommand or the usage error to print.
 * Besides the values it records which options were given, because a configuration file may fill
 * only those left open.
 */
#include "cli/check_command.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <CLI/CLI.hpp>

#include "diagnostics/file_format.h"
#include "diagnostics/rule_selection.h"
#include "utils/chr/chr_style.h"
#include "utils/parse_int.h"

namespace seqvet {

// The option's validator and the conversion both go through here, so a text the parser let through
// cannot fail later.
std::optional<std::uint64_t> parse_max_errors(std::string_view text) { return parse_u64(text); }

// CLI11 keeps references to the fields of `typed` and writes them while parsing, so `typed` must
// outlive the parse. The subcommand belongs to `app`; the returned pointer is what
// to_check_command asks for option counts.
CLI::App* define_check_command(CLI::App& app, CheckArguments& typed) {
  CLI::App* check =
      app.add_subcommand("check", "Lint and validate one or more biological files or directories");
  // Required unless --pairs names the files (checked after parsing).
  check->add_option("FILES", typed.files, "Files or directories to check")->type_name("FILES");
  // Taken from the table that take_named searches later, so the help text, the accepted names and
  // the conversion agree.
  const std::vector<std::string> format_names = cli_names(kFileFormats);
  check
      ->add_option(
          "-f,--format", typed.format,
          fmt::format("Format to assume for all input files ({})", fmt::join(format_names, ", ")))
      ->type_name("FORMAT")
      ->check(CLI::IsMember(format_names));
  check
      ->add_option("--chr-style", typed.chr_style,
                   fmt::format("Expected chromosome naming style ({})", chr_style_examples()))
      ->type_name("CHR_STYLE")
      ->check(CLI::IsMember(cli_names(kChrStyles)));
  // Bound to a string, so that parse_max_errors decides which spellings count as a number: "+7"
  // passes and "1e3" does not.
  check
      ->add_option("--max-errors", typed.max_errors,
                   "Maximum errors to display per file before stopping (default: 50)")
      ->type_name("MAX_ERRORS")
      ->default_str("50")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            // To CLI11 an empty result means the value is valid; any other text is the error
            // message.
            return parse_max_errors(value) ? std::string()
                                           : "'" + value + "' is not an unsigned 64-bit integer";
          },
          "UINT64"));
  add_report_options(check, typed.report, kOutputFormats.front().cli_name);
  check
      ->add_option("--select", typed.select,
                   "Report only these rules: comma-separated codes or prefixes (VCF003, BED, "
                   "GLB00); repeatable")
      ->type_name("CODES")
      ->allow_extra_args(false);  // one value per occurrence: never takes the FILES
  check
      ->add_option("--ignore", typed.ignore,
                   "Do not report these rules: comma-separated codes or prefixes; repeatable")
      ->type_name("CODES")
      ->allow_extra_args(false);  // one value per occurrence: never takes the FILES
  check
      ->add_option(
          "--exclude", typed.exclude,
          "Leave out of directory walks the paths that match this pattern (gitignore-like: "
          "*.tmp, legacy/**); repeatable")
      ->type_name("GLOB")
      ->allow_extra_args(false);  // one value per occurrence: never takes the FILES
  add_threads_option(check, typed.threads,
                     "Number of files checked at once (default: number of processors)");
  CLI::Option* config =
      check
          ->add_option("--config", typed.config,
                       "Read the configuration from this file instead of the .seqvet.toml or "
                       "seqvet.toml found in the current directory or the nearest parent")
          ->type_name("FILE");
  check->add_flag("--no-config", typed.no_config, "Read no configuration file")->excludes(config);
  CLI::Option* reference =
      check
          ->add_option("--reference", typed.reference,
                       "Reference FASTA (plain or BGZF) that contigs, lengths, REF alleles, @SQ "
                       "lines and CRAM decoding must agree with")
          ->type_name("FASTA");
  check
      ->add_option("--genome", typed.genome,
                   "Contig sizes (chrom.sizes or .fai) that contigs and lengths must agree with")
      ->type_name("FILE")
      ->excludes(reference);
  // The field is a vector of pairs, so `--pairs a b c` makes the pair (a, b) and leaves c to
  // FILES.
  check
      ->add_option("--pairs", typed.pairs,
                   "Check two FASTQ files as a pair, record by record, whatever their names; "
                   "repeatable")
      ->type_name("R1 R2")
      ->allow_extra_args(false);  // two values per occurrence: never takes the FILES
  check->add_flag("--no-pairs", typed.no_pairs,
                  "Do not pair FASTQ files by their names (_R1/_R2, _1/_2, .1/.2)");
  return check;
}

// Stops at the first failure, in the order missing files, --format, --chr-style, report options,
// rule codes. Later mistakes are not mentioned until the earlier ones are gone.
std::expected<CheckCommand, ParseExit> to_check_command(const CLI::App& check,
                                                        const CheckArguments& typed) {
  if (typed.files.empty() && typed.pairs.empty()) {
    return std::unexpected(
        ParseExit{2, "", "FILES is required\nRun with --help for more information.\n"});
  }
  CheckCommand command;
  command.files = typed.files;
  // Dereferenced untested: the validator has refused bad text, and the field holds "50" when the
  // option is absent. A CheckArguments filled by hand must hold a valid number too.
  command.options.max_errors = *parse_max_errors(typed.max_errors);
  if (auto failure = take_named(kFileFormats, "--format", typed.format, command.options.format)) {
    return std::unexpected(*failure);
  }
  if (auto failure =
          take_named(kChrStyles, "--chr-style", typed.chr_style, command.options.chr_style)) {
    return std::unexpected(*failure);
  }
  auto report = to_report_choice(typed.report);
  if (!report) return std::unexpected(report.error());
  command.report = *report;
  // Quiet matters to the printing and to the run, which then keeps counts without findings;
  // copying it keeps both in step.
  command.options.quiet = command.report.quiet;
  // Items are tested one at a time so that the message can name both the option and the item, as
  // for `--select VCF099`.
  for (const auto& [name, values] :
       {std::pair{"--select", &typed.select}, {"--ignore", &typed.ignore}}) {
    for (const std::string& item : list_items(*values)) {
      if (auto message = unknown_rule_message(item); !message.empty()) {
        return std::unexpected(usage_error(fmt::format("{}: {}", name, message)));
      }
    }
  }
  // The loop above has passed every item, which is why this result is dereferenced without a test.
  command.options.rules =
      *RuleSelection::from_lists(list_items(typed.select), list_items(typed.ignore));
  command.options.exclude = typed.exclude;
  command.options.threads = threads_value(typed.threads);
  command.options.reference_path = typed.reference;
  command.options.genome_path = typed.genome;
  command.options.pairs = typed.pairs;
  command.options.pairs_by_name = !typed.no_pairs;
  command.config.none = typed.no_config;
  // The count decides, not the text, so an empty name still counts as a given file and starts no
  // search.
  if (check.count("--config") > 0) command.config.file = typed.config;
  GivenOptions& given = command.given;
  // Kept beside options.rules because with_config builds the selection anew: with only `--select
  // BED` typed, the file's ignore list still has to join it.
  if (check.count("--select") > 0) given.select = list_items(typed.select);
  if (check.count("--ignore") > 0) given.ignore = list_items(typed.ignore);
  // Counts tell a typed value from a default: `--max-errors 50` equals the default but must still
  // beat the file.
  given.exclude = check.count("--exclude") > 0;
  given.chr_style = check.count("--chr-style") > 0;
  given.max_errors = check.count("--max-errors") > 0;
  // The flag's value serves as its own mark: while it is false, the file may still turn strict on.
  given.strict = typed.report.strict;
  given.output_format = check.count("--output-format") > 0;
  return command;
}

}  // namespace seqvet
