/*
 * Defines the report options that subcommands share and turns them into a ReportChoice. Parsing
 * fills `typed`, to_report_choice copies it over, and report_choice_conflict then judges the
 * finished combination, which no check of a single option could do.
 */
#include "cli/report_options.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <CLI/CLI.hpp>

namespace seqvet {

void add_report_options(CLI::App* command, ReportArguments& typed,
                        std::string_view default_format) {
  const std::vector<std::string> names = cli_names(kOutputFormats);
  // Set before parsing, so the format is a valid name even when the option is absent, and the help
  // can show it as the default.
  typed.output_format = default_format;
  command
      ->add_option("--output-format", typed.output_format,
                   fmt::format("Output format ({})", fmt::join(names, ", ")))
      ->type_name("OUTPUT_FORMAT")
      ->default_str(typed.output_format)
      ->check(CLI::IsMember(names));
  command->add_flag("-q,--quiet", typed.quiet,
                    "Quiet mode (only return exit code: 0 = clean, 1 = errors)");
  command->add_flag("--strict", typed.strict,
                    "Exit with status 1 on warnings too, not only on errors");
  command->add_flag("--statistics", typed.statistics,
                    "Print how many findings each rule has, most first, instead of the findings");
}

std::expected<ReportChoice, ParseExit> to_report_choice(const ReportArguments& typed) {
  ReportChoice choice;
  // take_named leaves `choice.format` alone for an empty name, so ReportChoice's own default would
  // then stand.
  if (auto failure =
          take_named(kOutputFormats, "--output-format", typed.output_format, choice.format)) {
    return std::unexpected(*failure);
  }
  choice.quiet = typed.quiet;
  choice.strict = typed.strict;
  choice.statistics = typed.statistics;
  // Must follow the assignments above, as it reads both the format and the statistics flag.
  if (auto conflict = report_choice_conflict(choice)) {
    return std::unexpected(usage_error("error: " + *conflict));
  }
  return choice;
}

std::optional<std::string> report_choice_conflict(const ReportChoice& choice) {
  // Only these two formats are refused with --statistics: "--statistics --output-format sarif" is
  // a usage error, while "--statistics" with json passes.
  if (choice.statistics &&
      (choice.format == OutputFormat::Sarif || choice.format == OutputFormat::Github)) {
    return fmt::format(
        "--statistics cannot be used with output format {}; it prints text, or JSON with "
        "--output-format json",
        row_of(kOutputFormats, choice.format).cli_name);
  }
  return std::nullopt;
}

}  // namespace seqvet
