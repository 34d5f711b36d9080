/*
 * Declares the options of the fix subcommand and turns what was typed into a FixCommand.
 * define_fix_command binds the options to members of a FixArguments, which CLI11 fills while
 * parsing, so that object must outlive the parse. to_fix_command runs afterwards on the same
 * subcommand and arguments, refuses combinations that cannot work with standard input, and
 * translates the rest into options.
 */
#include "cli/fix_command.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <CLI/CLI.hpp>

#include "diagnostics/file_format.h"
#include "input/input_file.h"
#include "utils/chr/chr_style.h"

namespace seqvet {

// The returned subcommand belongs to `app`; it is what to_fix_command later asks whether --output
// was given.
CLI::App* define_fix_command(CLI::App& app, FixArguments& typed) {
  CLI::App* fix = app.add_subcommand("fix", "Automatically fix formatting errors in a file");
  fix->add_option("FILE", typed.file, "File to fix")->required()->type_name("FILE");
  // The help text and the check take their names from the same table, so a format added there
  // appears in both.
  fix->add_option("-f,--format", typed.format,
                  fmt::format("Format of the input instead of the one its name or first lines "
                              "suggest ({})",
                              fmt::join(cli_names(kFileFormats), ", ")))
      ->type_name("FORMAT")
      ->check(CLI::IsMember(cli_names(kFileFormats)));
  fix->add_option("-o,--output", typed.output, "Output path for the fixed file")
      ->type_name("OUTPUT");
  fix->add_flag("-i,--in-place", typed.in_place, "Modify file in-place atomically");
  fix->add_option("--chr-style", typed.chr_style,
                  fmt::format("Convert chromosome contig style ({})", chr_style_examples()))
      ->type_name("CHR_STYLE")
      ->check(CLI::IsMember(cli_names(kChrStyles)));
  fix->add_flag("--sort", typed.sort, "Coordinate-sort records (for VCF and BED)");
  fix->add_flag("--clean-fasta", typed.clean_fasta,
                "Clean FASTA sequence lines (remove spaces, uppercase)");
  // This flag and the next switch off repairs that are on by default; to_fix_command inverts them.
  fix->add_flag("--no-delimiters", typed.no_delimiters, "Do not convert spaces to tabs");
  fix->add_flag("--no-newlines", typed.no_newlines, "Do not convert CRLF line endings");
  fix->add_flag("--diff", typed.diff,
                "Show the repair as a unified diff on standard output and write no file (exit "
                "status 1 when there is a change)");
  add_threads_option(fix, typed.threads,
                     "Threads compressing gzip output (default: number of processors)");
  return fix;
}

std::expected<FixCommand, ParseExit> to_fix_command(const CLI::App& fix,
                                                    const FixArguments& typed) {
  // Asks the parser instead of testing for an empty string, so that an output typed as empty still
  // counts as given. The short -o counts too, being the same option.
  const bool output_given = fix.count("--output") > 0;
  if (typed.file == kStandardInputArgument) {
    // Tested before the missing output, so "fix - -i" gets the message about --in-place.
    if (typed.in_place) {
      return std::unexpected(
          usage_error("--in-place cannot be used when reading standard input ('-')"));
    }
    // A diff goes to standard output and needs no path: "fix - --diff" and "fix - -o -" pass, "fix
    // -" alone does not.
    if (!output_given && !typed.diff) {
      return std::unexpected(usage_error(
          "reading standard input ('-') needs --output (-o); -o - writes to standard output"));
    }
  }
  FixCommand command;
  command.file = typed.file;
  // Left unset without --output, so that later code can tell no output from a typed one.
  if (output_given) command.options.output = typed.output;
  command.options.fix_delimiters = !typed.no_delimiters;
  command.options.fix_line_endings = !typed.no_newlines;
  // Set for every run; no option of this subcommand turns it off.
  command.options.strip_incomplete_fastq = true;
  command.options.sort = typed.sort;
  command.options.clean_fasta = typed.clean_fasta;
  command.options.in_place = typed.in_place;
  command.options.diff = typed.diff;
  if (auto failure =
          take_named(kChrStyles, "--chr-style", typed.chr_style, command.options.chr_style)) {
    return std::unexpected(*failure);
  }
  if (auto failure = take_named(kFileFormats, "--format", typed.format, command.options.format)) {
    return std::unexpected(*failure);
  }
  command.options.threads = threads_value(typed.threads);
  return command;
}

}  // namespace seqvet
